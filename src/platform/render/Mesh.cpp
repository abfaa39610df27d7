/*
 * Generates the vertices and indices of the drawable shapes, and maps shape and material names to
 * enum values and back. Each generator appends vertices to a Builder and joins the returned
 * indices into triangles; their winding must face outward, because the renderer culls back faces.
 * make picks the generator and facet count for a kind, and meshData runs it for the whole set on
 * first use, then hands out references into one static array. The name tables are indexed by enum
 * value, so their order must match the enums.
 */
#include "platform/render/Mesh.h"

#include <array>
#include <cmath>

namespace bl {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
    MeshData m;
    uint32_t vertex(Vec3 p, Vec3 n) {
        m.vertices.push_back({p, n});
        return uint32_t(m.vertices.size() - 1);
    }
    void tri(uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
};

// A square face of side 1 centred at `centre`, facing n, spanned by u and v with
// cross(u, v) == n.
void face(Builder& b, Vec3 centre, Vec3 n, Vec3 u, Vec3 v) {
    uint32_t i0 = b.vertex(centre - 0.5f * u - 0.5f * v, n);
    uint32_t i1 = b.vertex(centre + 0.5f * u - 0.5f * v, n);
    uint32_t i2 = b.vertex(centre + 0.5f * u + 0.5f * v, n);
    uint32_t i3 = b.vertex(centre - 0.5f * u + 0.5f * v, n);
    b.tri(i0, i1, i2);
    b.tri(i0, i2, i3);
}

MeshData makeBox() {
    Builder b;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; ++k)
        for (float s : {1.0f, -1.0f}) {
            Vec3 n = axes[k] * s;
            // Multiplying v by s keeps cross(u, v) equal to n on the negative sides: for k = 0 and
            // s = -1, y cross -z gives -x.
            face(b, 0.5f * n, n, axes[(k + 1) % 3], axes[(k + 2) % 3] * s);
        }
    return b.m;
}

MeshData makePlane() {
    Builder b;
    // z cross x is +y, which makes the single face point up.
    face(b, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
    return b.m;
}

Vec3 ring(float theta, float radius, float y) {
    return {radius * std::cos(theta), y, radius * std::sin(theta)};
}

// Flat disc at height y facing up (+1) or down (-1).
void cap(Builder& b, int segments, float y, float facing) {
    Vec3 n(0, facing, 0);
    uint32_t c = b.vertex({0, y, 0}, n);
    uint32_t first = uint32_t(b.m.vertices.size());
    // One vertex more than segments: the last repeats the first position, so p + 1 below needs no
    // wrap-around.
    for (int i = 0; i <= segments; ++i)
        b.vertex(ring(2 * kPi * float(i) / float(segments), 0.5f, y), n);
    for (int i = 0; i < segments; ++i) {
        uint32_t p = first + uint32_t(i), q = p + 1;
        // The angle grows from x towards z, which is clockwise seen from above, so the upward cap
        // takes q before p.
        if (facing > 0)
            b.tri(c, q, p);
        else
            b.tri(c, p, q);
    }
}

MeshData makeCylinder(int segments) {
    Builder b;
    uint32_t first = uint32_t(b.m.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        float t = 2 * kPi * float(i) / float(segments);
        Vec3 n(std::cos(t), 0, std::sin(t));
        // Bottom then top for each angle, so a column starts at first + 2 * i: for i = 1 the quad
        // uses 2, 3, 4 and 5.
        b.vertex(ring(t, 0.5f, -0.5f), n);
        b.vertex(ring(t, 0.5f, 0.5f), n);
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t a = first + 2 * uint32_t(i), d = a + 1, bb = a + 2, c = a + 3;
        b.tri(a, d, c);
        b.tri(a, c, bb);
    }
    // The caps add their own rim vertices with vertical normals, which keeps the edge sharp
    // instead of blending into the side.
    cap(b, segments, 0.5f, 1);
    cap(b, segments, -0.5f, -1);
    return b.m;
}

MeshData makeSphere(int segments, int stacks) {
    Builder b;
    for (int j = 0; j <= stacks; ++j) {
        float phi = -kPi / 2 + kPi * float(j) / float(stacks);
        for (int i = 0; i <= segments; ++i) {
            float t = 2 * kPi * float(i) / float(segments);
            Vec3 n(std::cos(phi) * std::cos(t), std::sin(phi), std::cos(phi) * std::sin(t));
            b.vertex(0.5f * n, n);
        }
    }
    // A row holds segments + 1 vertices because its seam is doubled; with 24 segments, at(0, 1) is
    // 25.
    auto at = [&](int i, int j) { return uint32_t(j * (segments + 1) + i); };
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < segments; ++i) {
            uint32_t a = at(i, j), bb = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            // Skipping the triangles that collapse at the poles leaves 720 instead of 768 for 24
            // segments and 16 stacks.
            if (j != stacks - 1) b.tri(a, d, c); // the top row's (a, d, c) meets at the pole
            if (j != 0) b.tri(a, c, bb);         // and the bottom row's (a, c, b)
        }
    return b.m;
}

MeshData makeCone(int segments) {
    Builder b;
    // Side normals lean up by the slope: radius 0.5 over height 1.
    auto normalAt = [](float t) { return glm::normalize(Vec3(std::cos(t), 0.5f, std::sin(t))); };
    for (int i = 0; i < segments; ++i) {
        float t0 = 2 * kPi * float(i) / float(segments);
        float t1 = 2 * kPi * float(i + 1) / float(segments);
        uint32_t p = b.vertex(ring(t0, 0.5f, -0.5f), normalAt(t0));
        // Each side gets its own tip vertex, since one shared vertex could carry only one normal;
        // it takes the angle midway between the base corners.
        uint32_t tip = b.vertex({0, 0.5f, 0}, normalAt(0.5f * (t0 + t1)));
        uint32_t q = b.vertex(ring(t1, 0.5f, -0.5f), normalAt(t1));
        b.tri(p, tip, q);
    }
    cap(b, segments, -0.5f, -1);
    return b.m;
}

MeshData makeWheel() {
    MeshData m = makeCylinder(32);
    // A quarter turn about z takes the cylinder's y axis to x; rotations keep winding.
    auto turn = [](Vec3 v) { return Vec3(v.y, -v.x, v.z); };
    for (auto& v : m.vertices) {
        v.position = turn(v.position);
        // Normals can take the same turn as positions because it is a pure rotation.
        v.normal = turn(v.normal);
    }
    return m;
}

MeshData make(MeshKind k) {
    switch (k) {
    case MeshKind::Box:
        return makeBox();
    case MeshKind::Cylinder:
        return makeCylinder(24);
    case MeshKind::Sphere:
        return makeSphere(24, 16);
    case MeshKind::Plane:
        return makePlane();
    case MeshKind::Wheel:
        return makeWheel();
    case MeshKind::Cone:
        return makeCone(24);
    }
    // Reached only by a value outside the enum, which yields an empty mesh.
    return {};
}

// A new kind needs its name at the same position; a forgotten entry would be a null pointer, which
// the name comparison cannot take.
constexpr std::array<const char*, kMeshKindCount> kNames = {"box",   "cylinder", "sphere",
                                                            "plane", "wheel",    "cone"};

} // namespace

std::optional<MeshKind> meshKindFromName(std::string_view name) {
    for (int i = 0; i < kMeshKindCount; ++i)
        if (name == kNames[size_t(i)]) return MeshKind(i);
    return std::nullopt;
}

const char* meshKindName(MeshKind kind) {
    // The index is not checked, so kind must be one of the enumerators.
    return kNames[size_t(kind)];
}

namespace {
constexpr std::array<const char*, kMaterialKindCount> kMaterialNames = {
    "plain", "asphalt", "paint", "kerb", "paving", "grass", "facade", "roof", "water", "sand", "glass"};
}

std::optional<MaterialKind> materialKindFromName(std::string_view name) {
    for (int i = 0; i < kMaterialKindCount; ++i)
        if (name == kMaterialNames[size_t(i)]) return MaterialKind(i);
    return std::nullopt;
}

const char* materialKindName(MaterialKind kind) {
    return kMaterialNames[size_t(kind)];
}

const MeshData& meshData(MeshKind kind) {
    // The first call builds every kind, whichever was asked for; the references returned stay
    // valid until the program's statics are destroyed.
    static const std::array<MeshData, kMeshKindCount> meshes = [] {
        std::array<MeshData, kMeshKindCount> a;
        for (int i = 0; i < kMeshKindCount; ++i)
            a[size_t(i)] = make(MeshKind(i));
        return a;
    }();
    return meshes[size_t(kind)];
}

const MeshData& coarseSphereData() {
    // 16 segments and 10 stacks give 288 triangles, against 720 for the full sphere.
    static const MeshData sphere = makeSphere(16, 10);
    return sphere;
}

} // namespace bl
