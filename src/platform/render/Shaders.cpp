#include "platform/render/Shaders.h"

namespace bl::shaders {

// Per-instance attributes: model matrix (2..5), normal matrix (6..8), colour (9),
// flags (10: x receives shadows, y unlit).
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
uniform float uNormalOffset;

out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vFlags;
out vec4 vShadow;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vec3 n = normalize(mat3(aNormal0, aNormal1, aNormal2) * aNormal);
    vWorld = world.xyz;
    vNormal = n;
    vColor = aColor;
    vFlags = aFlags;
    vShadow = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";

const char* const kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vFlags;
in vec4 vShadow;

uniform vec3 uLightDir;     // the way the light travels
uniform vec3 uLightColor;
uniform float uIntensity;
uniform float uAmbient;
uniform vec3 uSky;
uniform vec3 uCamera;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uShadowTexel;
uniform float uShadowBias;
uniform highp sampler2DShadow uShadowMap;

out vec4 fragColor;

float lit(vec3 p) {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float z = p.z - uShadowBias;
#if SHADOW_TAPS == 1
    return texture(uShadowMap, vec3(p.xy, z));
#elif SHADOW_TAPS == 9
    float s = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            s += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, z));
    return s / 9.0;
#else
    float s = 0.0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            s += texture(uShadowMap, vec3(p.xy + (vec2(float(x), float(y)) - 1.5) * uShadowTexel, z));
    return s / 16.0;
#endif
#endif
}

void main() {
    vec3 base = vColor.rgb;
    vec3 color = base;
    if (vFlags.y < 0.5) {
        vec3 n = normalize(vNormal);
        vec3 l = -uLightDir;
        float ndl = max(dot(n, l), 0.0);
        float shadow = vFlags.x > 0.5 ? lit(vShadow.xyz / vShadow.w * 0.5 + 0.5) : 1.0;
        vec3 v = normalize(uCamera - vWorld);
        vec3 h = normalize(v + l);
        float highlight = ndl > 0.0 ? 0.2 * pow(max(dot(n, h), 0.0), 32.0) : 0.0;
        // Sky light from above, less from the ground.
        float ambient = uAmbient * (0.75 + 0.25 * n.y);
        vec3 sun = uLightColor * uIntensity * shadow;
        color = base * (vec3(ambient) + sun * ndl) + sun * highlight;
    }
    float d = length(vWorld - uCamera);
    float fog = clamp((d - uFogStart) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0);
    fragColor = vec4(mix(color, uSky, fog), 1.0);
}
)";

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

const char* const kDepthFragment = R"(
void main() {}
)";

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
