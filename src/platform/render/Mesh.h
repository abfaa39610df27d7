#pragma once
// The procedural shapes scene objects are drawn with. Each shape fits the unit cube
// around the origin (-0.5..0.5 on every axis), so a MeshRenderer's size is the
// shape's size in metres. Shapes are generated once and shared.
//   box       unit cube
//   cylinder  diameter 1 across x and z, height 1 along y
//   sphere    diameter 1
//   plane     1 x 1 on the ground (x and z), facing up, one-sided
//   wheel     a cylinder lying along x (the axle), for wheels and tyres
//   cone      base of diameter 1 at y = -0.5, tip at y = +0.5
// Triangles wind counter-clockwise seen from outside (right-handed math sense:
// cross(b - a, c - a) points out of the surface).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace bl {

enum class MeshKind { Box, Cylinder, Sphere, Plane, Wheel, Cone };
inline constexpr int kMeshKindCount = 6;

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices; // three per triangle
    size_t triangleCount() const { return indices.size() / 3; }
};

// What a surface is made of: the pattern the renderer draws over its colour.
//   plain    the colour alone
//   asphalt  road surface: worn patches and grain
//   paint    painted lines and bays, slightly worn
//   kerb     kerb stones a metre long, light and dark in turn
//   paving   pavement slabs with joints, each a little different
//   grass    lawns: lighter and yellower patches, blades up close
//   facade   building walls: storeys of windows, some lit from inside; tops plain
//   roof     flat roofs: strips, vents and skylights
//   water    moving ripples, mirroring the sky, foam along the edges of the shape
//   sand     beaches and shores: grain and ridges
//   glass    dark and polished, mirroring the sky
enum class MaterialKind { Plain, Asphalt, Paint, Kerb, Paving, Grass, Facade, Roof, Water, Sand, Glass };
inline constexpr int kMaterialKindCount = 11;
std::optional<MaterialKind> materialKindFromName(std::string_view name);
const char* materialKindName(MaterialKind kind);

// "box", "cylinder", ... (as scene data names them); nullopt for any other name.
std::optional<MeshKind> meshKindFromName(std::string_view name);
const char* meshKindName(MeshKind kind);

// The shared shape, made on first use.
const MeshData& meshData(MeshKind kind);
// The sphere with fewer facets, for spheres drawn small on screen (the same shape
// within a fiftieth of its radius).
const MeshData& coarseSphereData();

} // namespace bl
