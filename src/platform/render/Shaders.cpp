/*
 * GLSL sources as string constants for a shader-building step to assemble: shapes, sky, shadow
 * depth, edge smoothing and interface. None carries a version line, and the shape and sky texts
 * test macros (MATERIAL, DETAIL, SHADOW_TAPS, CONTACT_SHADE, CLOUDS) that must be defined ahead of
 * them. kCommon has to come before the shape and sky fragment texts, which call its noise and
 * skyAlong(), so fog and sky meet in one colour. Each vertex text hands its outputs to its
 * fragment text by name, so both sides must declare them under the same conditions. The depth text
 * fills the maps that kMeshFragment compares against, using the instance attributes kMeshVertex
 * reads.
 */
#include "platform/render/Shaders.h"

namespace bl::shaders {

// Shared by the shapes and the sky: colour space, noise and the sky itself.
// Colours arrive as they are authored (sRGB); light is summed in linear space and
// mapped back for display.
const char* const kCommon = R"(
// The sRGB curves as close polynomial and root fits (within a level of 255 of the
// exact curves), far cheaper than pow() on a software renderer.
vec3 toLinear(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878);
}
vec3 toDisplay(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
    return clamp(0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3, 0.0, 1.0);
}
// Filmic curve (a fit of the usual film response) applied to the brightest channel,
// so a colour keeps its hue however brightly it is lit.
vec3 filmic(vec3 c) {
    float m = max(max(c.r, c.g), c.b);
    if (m <= 0.0) return vec3(0.0);
    float t = (m * (2.51 * m + 0.03)) / (m * (2.43 * m + 0.59) + 0.14);
    return c * (t / m);
}
float hash12(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash12(i), hash12(i + vec2(1.0, 0.0)), u.x),
               mix(hash12(i + vec2(0.0, 1.0)), hash12(i + vec2(1.0, 1.0)), u.x), u.y);
}

uniform vec3 uHorizon;  // display colours of the sky
uniform vec3 uZenith;
uniform vec3 uSunDir;   // towards the sun
uniform vec3 uSunGlow;  // display colour of the sun's disc and glow

// The sky's colour seen along `dir`, clouds aside; fog fades into the same colour.
vec3 skyAlong(vec3 dir) {
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 c = mix(uHorizon, uZenith, sqrt(up));
    float s = max(dot(dir, uSunDir), 0.0);
    float s4 = s * s * s * s;
    return c + uSunGlow * (0.22 * s4 * s4 * s4);
}
)";

// Per-instance attributes: model matrix (2..5), normal matrix (6..8), colour (9),
// flags (10: x receives shadows, y unlit, z material, w roughness).
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec3 aNormal0;
layout(location = 7) in vec3 aNormal1;
layout(location = 8) in vec3 aNormal2;
layout(location = 9) in vec4 aColor;
layout(location = 10) in vec4 aFlags;

uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform mat4 uMovingViewProj;
uniform float uNormalOffset;
uniform float uMovingNormalOffset;

// As few values as the variant needs: a software rasteriser stores each for every
// triangle it bins and interpolates each at every pixel.
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor; // rgb: colour; a: roughness, + 2 if it receives shadows, + 4 if unlit
#if SHADOW_TAPS > 0
out vec3 vShadow; // shadow-map coordinates, 0..1 (the light's projections are parallel)
out vec3 vMoving;
#endif
#if MATERIAL == 6
out float vBelowTop; // metres below the shape's top
#elif MATERIAL == 8
out vec4 vEdge;      // xy: metres from the shape's centre along x and z; zw: half its size
#endif

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vec3 n = normalize(mat3(aNormal0, aNormal1, aNormal2) * aNormal);
    vWorld = world.xyz;
    vNormal = n;
    vColor = vec4(aColor.rgb, aFlags.w + (aFlags.x > 0.5 ? 2.0 : 0.0) + (aFlags.y > 0.5 ? 4.0 : 0.0));
#if SHADOW_TAPS > 0
    vShadow = (uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0)).xyz * 0.5 + 0.5;
    vMoving = (uMovingViewProj * vec4(world.xyz + n * uMovingNormalOffset, 1.0)).xyz * 0.5 + 0.5;
#endif
#if MATERIAL == 6
    vBelowTop = (0.5 - aPosition.y) * length(aModel1.xyz);
#elif MATERIAL == 8
    vec2 size = vec2(length(aModel0.xyz), length(aModel2.xyz));
    vEdge = vec4(aPosition.xz * size, 0.5 * size);
#endif
    gl_Position = uViewProj * world;
}
)";

// MATERIAL picks the pattern (the numbering of MaterialKind: plain, façade, water
// and glass are the glossy ones; glass is drawn by plain's program, paint by
// asphalt's), DETAIL the quality
// level (0 LOW .. 2 HIGH), SHADOW_TAPS the shadow filter, CONTACT_SHADE darkening of
// the sky light where surfaces meet the ground.
const char* const kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
#if SHADOW_TAPS > 0
in vec3 vShadow;
in vec3 vMoving;
#endif
#if MATERIAL == 6
in float vBelowTop;
#elif MATERIAL == 8
in vec4 vEdge;
#endif

uniform vec3 uLightDir;     // the way the light travels
uniform vec3 uSunLight;     // linear: the sun's colour times its intensity
uniform vec3 uSkyLight;     // linear: light from the sky overhead, times the ambient share
uniform vec3 uGroundLight;  // linear: light the ground throws back, likewise
uniform vec3 uCamera;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uShadowTexel;
uniform float uShadowBias;
uniform float uTime;
uniform highp sampler2DShadow uShadowMap;       // the still scene's shadows
uniform highp sampler2DShadow uMovingShadowMap; // those of shapes that move

out vec4 fragColor;

#if MATERIAL == 0
uniform float uRoughnessCap;
#elif MATERIAL == 1
// The worn tint: tint + spread * (patches * the patches' noise at patchScale, plus
// asphalt's grain when grain is 1).
struct Wear {
    float tint, spread, patchScale, patches, grain;
};
uniform Wear uWear;
#endif

// Matt materials (whatever their roughness) skip the highlight and the sky's gloss.
#if MATERIAL == 0 || MATERIAL == 6 || MATERIAL == 8
#define GLOSSY 1
#else
#define GLOSSY 0
#endif

// Light reaching the point from the moving shapes' map: one filtered lookup.
float litByMoving(vec3 p) {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    return texture(uMovingShadowMap, vec3(p.xy, p.z - uShadowBias));
#endif
}

float lit(vec3 p) {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float z = p.z - uShadowBias;
#if SHADOW_TAPS == 1
    return texture(uShadowMap, vec3(p.xy, z));
#elif SHADOW_TAPS == 4
    // Four bilinear comparisons a texel and a half apart: a 4 x 4 texel penumbra.
    vec2 o = vec2(0.75) * uShadowTexel;
    return 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-o.x, -o.y), z)) +
                   texture(uShadowMap, vec3(p.xy + vec2(o.x, -o.y), z)) +
                   texture(uShadowMap, vec3(p.xy + vec2(-o.x, o.y), z)) +
                   texture(uShadowMap, vec3(p.xy + vec2(o.x, o.y), z)));
#else
    // The centre and four diagonal bilinear comparisons: a wider, smoother penumbra.
    vec2 o = vec2(1.25) * uShadowTexel;
    return 0.2 * (texture(uShadowMap, vec3(p.xy, z)) + texture(uShadowMap, vec3(p.xy + vec2(-o.x, -o.y), z)) +
                  texture(uShadowMap, vec3(p.xy + vec2(o.x, -o.y), z)) +
                  texture(uShadowMap, vec3(p.xy + vec2(-o.x, o.y), z)) +
                  texture(uShadowMap, vec3(p.xy + vec2(o.x, o.y), z)));
#endif
#endif
}

// 1 inside a band of `width` (in cell units) at the cell edges of coordinate t,
// faded out where the cells get smaller than a pixel.
float joints(vec2 t, float width) {
    vec2 w = fwidth(t);
    vec2 f = abs(fract(t + 0.5) - 0.5);
    vec2 j = 1.0 - smoothstep(vec2(width) - w, vec2(width) + w, f);
    float fade = 1.0 - smoothstep(0.25, 0.6, max(w.x, w.y));
    return max(j.x, j.y) * fade;
}

void main() {
    vec3 base = vColor.rgb;
    vec3 n = normalize(vNormal);
    float bits = vColor.a;
    bool unlit = bits >= 3.5;
    bits -= unlit ? 4.0 : 0.0;
    bool receives = bits >= 1.5;
    float roughness = bits - (receives ? 2.0 : 0.0);
    vec3 glow = vec3(0.0);   // light of its own (lit windows), linear
    vec3 p = vWorld;
#if DETAIL > 0
    float fine = 1.0;
#else
    float fine = 0.0;
#endif

#if MATERIAL == 1
    // Asphalt (patches of wear and a fine grain) and painted lines (a little worn)
    // share a program; uWear picks which.
    float g = noise(p.xz * uWear.patchScale) * uWear.patches +
              noise(p.xz * 3.1) * (0.3 * uWear.grain) * fine + hash12(floor(p.xz * 18.0)) * (0.2 * uWear.grain) * fine;
    base *= uWear.tint + uWear.spread * g;
#elif MATERIAL == 3
    // Kerb stones a metre long, alternating light and dark.
    float k = floor(p.x + 0.5) + floor(p.z + 0.5);
    base *= mod(k, 2.0) < 1.0 ? 1.0 : 0.55;
    base *= 1.0 - 0.3 * joints(p.xz, 0.03);
#elif MATERIAL == 4
    // Paving slabs of 1.2 m with their joints and a tint of their own.
    vec2 cell = p.xz / 1.2;
    base *= 0.9 + 0.2 * hash12(floor(cell));
    base *= 1.0 - 0.35 * joints(cell, 0.04);
#elif MATERIAL == 5
    // Grass: broad patches of lighter and yellower growth, and blades up close.
    float a = noise(p.xz * 0.08), b = noise(p.xz * 0.6 + 7.0);
    base = mix(base, base * vec3(1.25, 1.15, 0.7), a * 0.6);
    base *= 0.85 + 0.25 * b + 0.12 * fine * (hash12(floor(p.xz * 12.0)) - 0.5);
#elif MATERIAL == 6
    // Façades: storeys of 3.2 m, windows every 2.6 m, some lit from inside.
    if (abs(n.y) < 0.5) {
        vec3 t = normalize(vec3(-n.z, 0.0, n.x));
        vec2 c = vec2(dot(p.xz, t.xz) / 2.6, (p.y - 0.2) / 3.2);
        vec2 f = fract(c);
        vec2 w = fwidth(c);
        vec2 inside = smoothstep(vec2(0.22, 0.28) - w, vec2(0.22, 0.28) + w, f) *
                      (1.0 - smoothstep(vec2(0.78, 0.82) - w, vec2(0.78, 0.82) + w, f));
        float win = inside.x * inside.y * (1.0 - smoothstep(0.3, 0.7, max(w.x, w.y)));
        // No windows in the roof's band at the very top.
        win *= step(0.25, vBelowTop);
        float on = step(0.8, hash12(floor(c) + floor(p.xz * 0.01) * 17.0));
        vec3 glass = vec3(0.05, 0.08, 0.12);
        base = mix(base, glass, win);
        roughness = mix(roughness, 0.15, win);
        glow = win * on * vec3(1.0, 0.72, 0.35) * 0.3;
        base *= 1.0 - 0.18 * joints(vec2(c.y * 3.2 / 0.6, 0.25), 0.02);
    }
#elif MATERIAL == 7
    // Roofs: tar-paper strips, and vents and skylights scattered over them.
    if (n.y > 0.5) {
        base *= 0.9 + 0.15 * noise(p.xz * 1.7);
        base *= 1.0 - 0.25 * joints(vec2(p.x / 1.5, 0.25), 0.04);
        vec2 cell = floor(p.xz / 4.0);
        vec2 f = fract(p.xz / 4.0);
        float box = step(0.35, f.x) * step(f.x, 0.65) * step(0.35, f.y) * step(f.y, 0.65);
        base = mix(base, vec3(0.45), box * step(0.75, hash12(cell)));
    } else {
        base *= 0.92;
    }
#elif MATERIAL == 8
    // Water: ripples that run across it and a pale band where it meets the shore.
    vec2 q = p.xz;
    float t = uTime;
    vec2 slope = vec2(cos(q.x * 0.9 + t * 1.3) + 0.6 * cos((q.x + q.y) * 1.7 - t * 1.9),
                      cos(q.y * 1.1 - t * 1.1) + 0.6 * cos((q.y - q.x) * 1.5 + t * 1.6));
    if (n.y > 0.5) {
        n = normalize(vec3(-slope.x * 0.06, 1.0, -slope.y * 0.06));
        vec2 edge = vEdge.zw - abs(vEdge.xy);
        float shore = 1.0 - smoothstep(0.0, 3.5, min(edge.x, edge.y));
        float foam = shore * smoothstep(0.45, 0.7, noise(q * 0.7 + vec2(t * 0.3, 0.0)) + shore * 0.4);
        base = mix(base, base * vec3(1.6, 1.5, 1.2) + vec3(0.05, 0.09, 0.06), shore * 0.6);
        base = mix(base, vec3(0.9), foam * 0.7);
        roughness = mix(0.08, 0.6, foam);
    }
#elif MATERIAL == 9
    // Sand: fine grain and faint ridges.
    base *= 0.9 + 0.12 * noise(p.xz * 4.0) * fine + 0.08 * sin(p.x * 1.3 + noise(p.xz * 0.3) * 4.0);
#elif MATERIAL == 0
    // Plain and glass share a program: glass (dark, mirroring the sky) holds its
    // roughness under a cap, plain's cap (1) leaves it as it is.
    roughness = min(roughness, uRoughnessCap);
#endif

    vec3 color;
    if (unlit) {
        color = base;
    } else {
        vec3 albedo = toLinear(base);
        vec3 l = -uLightDir;
        float ndl = max(dot(n, l), 0.0);
#if SHADOW_TAPS > 0
        float shadow = receives ? min(lit(vShadow), litByMoving(vMoving)) : 1.0;
#else
        float shadow = 1.0;
#endif
#if GLOSSY
        vec3 v = normalize(uCamera - vWorld);
        vec3 h = normalize(v + l);
        float r = clamp(roughness, 0.02, 1.0);
        // Blinn-Phong lobe as wide as the roughness, energy kept about constant.
        float power = clamp(2.0 / (r * r * r * r) - 2.0, 1.0, 2048.0);
        float grazing = 1.0 - max(dot(v, n), 0.0);
        float g2 = grazing * grazing;
        float fresnel = 0.04 + 0.96 * g2 * g2 * grazing;
        float highlight = ndl > 0.0 ? (1.0 - r) * pow(max(dot(n, h), 0.0), power) * (power + 8.0) / 25.0 *
                                          fresnel * ndl : 0.0;
#else
        float highlight = 0.0;
#endif
        // Light from the whole sky above, and less, warmer light from the ground.
        vec3 ambient = mix(uGroundLight, uSkyLight, 0.5 + 0.5 * n.y);
#if CONTACT_SHADE
        // Sky light reaches less of a wall's foot and of the ground beside it.
        float nearGround = 1.0 - smoothstep(0.0, 1.6, vWorld.y);
        ambient *= 1.0 - 0.45 * nearGround * (1.0 - abs(n.y));
#endif
        vec3 sun = uSunLight * shadow;
        color = albedo * (ambient + sun * ndl) + sun * highlight + glow;
#if GLOSSY
        // Smooth surfaces mirror the sky at grazing angles.
        float mirror = (1.0 - r) * (1.0 - r) * (1.0 - r) * (1.0 - r) * fresnel;
        color = mix(color, toLinear(skyAlong(reflect(-v, n))), clamp(mirror, 0.0, 1.0) * 0.8);
#endif
        color = toDisplay(filmic(color));
    }
    float d = length(vWorld - uCamera);
    float fog = clamp((d - uFogStart) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0);
    vec3 toPoint = (vWorld - uCamera) / max(d, 0.001);
    fragColor = vec4(mix(color, skyAlong(toPoint), fog), 1.0);
}
)";

// The sky: one triangle over the whole view at the far plane, drawn after the
// shapes so only uncovered pixels pay for it.
const char* const kSkyVertex = R"(
uniform vec3 uForward;  // view direction at the centre
uniform vec3 uRightSpan; // right, times the half-width of the view at unit distance
uniform vec3 uUpSpan;
out vec3 vDir;
void main() {
    vec2 ndc = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vDir = uForward + ndc.x * uRightSpan + ndc.y * uUpSpan;
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

// CLOUDS 0 keeps the sky to its gradient and sun; 1 draws soft clouds of one layer
// of noise (LOW), 2 clouds of three layers.
const char* const kSkyFragment = R"(
in vec3 vDir;
uniform float uClouds;  // cover, 0..1
uniform float uTime;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vDir);
    vec3 c = skyAlong(dir);
    float s = max(dot(dir, uSunDir), 0.0);
    c += uSunGlow * smoothstep(0.9990, 0.9996, s);
#if CLOUDS
    if (dir.y > 0.0 && uClouds > 0.0) {
        // Clouds on a layer high above, drifting with the wind.
        vec2 q = dir.xz / (dir.y + 0.08) * 1.6 + vec2(uTime * 0.01, 0.0);
#if CLOUDS == 2
        float f = noise(q) * 0.5 + noise(q * 2.1 + 3.7) * 0.3 + noise(q * 4.3 + 1.3) * 0.2;
#else
        // Softer clouds of one layer of noise, for LOW.
        float f = noise(q) * 0.8 + 0.1;
#endif
        float cover = smoothstep(1.0 - uClouds, 1.05 - uClouds * 0.5, f) * smoothstep(0.0, 0.15, dir.y);
        vec3 cloud = mix(vec3(0.97), uHorizon * 0.9 + 0.1, 0.25 * f) + uSunGlow * 0.08 * pow(s, 4.0);
        c = mix(c, cloud, cover * 0.85);
    }
#endif
    fragColor = vec4(c, 1.0);
}
)";

// Draws shapes as seen from the light, for depth alone. Locations 0 and 2 to 5 mean the same as in
// kMeshVertex, so one instance layout can serve both; move one and the other must follow. The
// matrix set here must equal the one kMeshVertex gets for the same map, uLightViewProj or
// uMovingViewProj, or shadows land away from their shapes. A clip z of 0.2 is stored as 0.6 with
// the default depth range, matching the 0.2 * 0.5 + 0.5 worked out there. Positions stay
// unshifted, because the normal offset and the bias are applied on the receiving side.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

// The body is empty because the pass needs no colour: the depth of each fragment comes from
// gl_Position and is written by the fixed depth stage. With no discard and no material input, a
// shape casts its full geometric outline whatever its pattern or colour, so a façade's windows or
// tinted glass block the sun like a solid wall. Writing gl_FragDepth here would replace the
// interpolated depth, and would have to be done on every path and in the same 0 to 1 range that
// lit() and litByMoving() compare with. A discard or a depth write also generally costs the device
// its early depth test.
const char* const kDepthFragment = R"(
void main() {}
)";

// One triangle over the whole image.
const char* const kSmoothVertex = R"(
void main() {
    vec2 ndc = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

// Edges found by the contrast of the brightness round each pixel and blended along
// their run (the well-known fast approximate anti-aliasing of one pass). A pixel
// whose neighbourhood has too little contrast to be an edge is copied unchanged.
const char* const kSmoothFragment = R"(
uniform sampler2D uScene; // the 3D view, filtered linearly, clamped at its border
uniform vec2 uTexel;      // one pixel, in texture coordinates
// Neighbours are fetched whole (cheaper than filtered lookups on a software
// rasteriser); both sides of the condition are worked out for every pixel there.
out vec4 fragColor;
float luma(vec3 c) {
    return dot(c, vec3(0.299, 0.587, 0.114));
}
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(uScene, 0) - 1;
    vec3 m = texelFetch(uScene, p, 0).rgb;
    float lNW = luma(texelFetch(uScene, clamp(p + ivec2(-1, -1), ivec2(0), last), 0).rgb);
    float lNE = luma(texelFetch(uScene, clamp(p + ivec2(1, -1), ivec2(0), last), 0).rgb);
    float lSW = luma(texelFetch(uScene, clamp(p + ivec2(-1, 1), ivec2(0), last), 0).rgb);
    float lSE = luma(texelFetch(uScene, clamp(p + ivec2(1, 1), ivec2(0), last), 0).rgb);
    float lM = luma(m);
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    // Across the edge's gradient, so along the edge itself.
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * (0.25 / 8.0), 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    vec2 uv = gl_FragCoord.xy * uTexel;
    vec3 a = 0.5 * (textureLod(uScene, uv + dir * (1.0 / 3.0 - 0.5), 0.0).rgb +
                    textureLod(uScene, uv + dir * (2.0 / 3.0 - 0.5), 0.0).rgb);
    vec3 b = a * 0.5 + 0.25 * (textureLod(uScene, uv - dir * 0.5, 0.0).rgb +
                               textureLod(uScene, uv + dir * 0.5, 0.0).rgb);
    float lB = luma(b);
    a = lB < lMin || lB > lMax ? a : b;
    bool edge = lMax - lMin >= max(0.05, lMax * 0.125);
    fragColor = vec4(edge ? a : m, 1.0);
}
)";

// Maps interface positions straight to clip space, with no camera. aPosition and uScreen must
// share one unit, and neither part of uScreen may be zero, since it divides. With uScreen at 800 x
// 600, (0, 0) goes to (-1, -1), (400, 150) to (0, -0.5) and (800, 600) to (1, 1). The y axis is
// not turned over, so y = 0 lands on clip y -1 and the vertex data has to be laid out for that.
// Every vertex gets depth 0, so overlaps are settled by draw order, not distance. Locations 1 and
// 2 differ from the shapes' layout, so the two cannot share a vertex setup.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One program draws both solid areas and atlas cut-outs: a negative u means full coverage,
// otherwise the atlas's red channel gives it. The test runs on the interpolated u, so all corners
// of a solid triangle need a negative value; an edge running from -1 to 0.5 would be solid for two
// thirds and then start sampling. Coverage scales alpha only, so a colour alpha of 0.8 at half
// coverage gives 0.4 with rgb untouched. That suits blending by source alpha; premultiplied
// blending would leave bright fringes round the cut-outs. Colours go out as given, without the
// linear or filmic steps of the 3D view.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float coverage = vUv.x < 0.0 ? 1.0 : texture(uAtlas, vUv).r;
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

} // namespace bl::shaders
