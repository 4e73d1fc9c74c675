#pragma once
// The one table of engine type primes. Every engine node class with a prime of its own has
// a row: its class, its prime, the class whose type id the prime multiplies, whether the
// id is the prime over the root's id 1 although the class derives from a class with an id
// of its own, and whether the design gives the prime or we chose it. A class's type id is
// its parent's id times its prime (the root answers 1), so a node is of kind K when its id
// is a multiple of K's id; the kind test needs every prime to be prime and each to be used
// by one class only, which the check below makes sure of at compile time.
//
// Class headers read their prime with NodeTypePrime("Namespace::Class"); a class that
// needs a prime adds its row here first.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Orvane::Scenegraph {

struct NodeTypePrimeRow {
    std::string_view m_class;
    uint64_t m_prime;
    std::string_view m_parent;
    bool m_overRoot;
    bool m_designed;
};

inline constexpr NodeTypePrimeRow kNodeTypePrimes[] = {
    {"Scenegraph::Node", 3, "Scenegraph::BaseNode", false, true},
    {"Scenegraph::BaseCameraNode", 5, "Scenegraph::Node", false, true},
    {"Scenegraph::BaseModifierNode", 13, "Scenegraph::BaseNode", false, true},
    {"Scenegraph::Bone", 19, "Scenegraph::Node", false, true},
    {"Scenegraph::LightNode", 29, "Scenegraph::Node", false, true},
    {"Scenegraph::LWSSceneRootNode", 31, "Scenegraph::Node", false, true},
    {"OrvaneResource::ObjectNode", 211, "Scenegraph::Node", false, true},
    {"OrvaneResource::MorphNode", 223, "Scenegraph::Node", false, true},
    {"OrvaneResource::MDDNode", 227, "Scenegraph::Node", false, true},
    {"OrvaneResource::TransformFromVertexNode", 229, "Scenegraph::Node", false, true},
    {"Scenegraph::CameraFocusNode", 233, "Scenegraph::Node", false, true},
    {"Gameplay::GameplayRendererNode", 317, "Scenegraph::BaseNode", false, true},
    {"Fwd::BasePostProcessNode", 431, "Scenegraph::BaseNode", false, true},
    {"Fwd::RenderLayerNode", 433, "Scenegraph::BaseNode", false, true},
    {"Fwd::BaseObjectDeformerNode", 499, "Scenegraph::BaseNode", false, true},
    {"Fwd::VideoProcessingBaseNode", 577, "Scenegraph::BaseNode", false, true},
    {"Fwd::VideoOpticalFlowNode", 587, "Fwd::VideoProcessingBaseNode", false, true},
    {"Scenegraph::BaseColourModifierNode", 619, "Scenegraph::BaseNode", false, true},
    {"OrvaneResource::SplineDeformerNode", 1429, "Scenegraph::Node", false, true},
    {"Fwd::FieldNode", 1489, "Scenegraph::Node", false, true},
    {"Scenegraph::ColourCorrectModifierNode", 1531, "Scenegraph::BaseModifierNode", false, true},
    {"Scenegraph::UVCameraNode", 1543, "Scenegraph::BaseCameraNode", false, true},
    {"Scenegraph::SplineNode", 1553, "Scenegraph::Node", false, true},
    {"Scenegraph::RSSFeedNode", 1579, "Scenegraph::BaseNode", false, true},
    {"Scenegraph::RSSTextSelectorNode", 1601, "Scenegraph::BaseNode", false, true},
    {"Fwd::PlanarReflectionNode", 1637, "Scenegraph::Node", false, true},
    {"Scenegraph::MappingNode", 1669, "Scenegraph::Node", false, true},
    {"Fwd::ParentToVertexNode", 1709, "Scenegraph::Node", false, true},
    {"Scenegraph::Region2DNode", 1733, "Scenegraph::BaseNode", false, true},
    {"Fwd::Image2DNode", 1747, "Scenegraph::Node", false, true},
    {"Fwd::BaseMoEffectorNode", 1753, "Scenegraph::Node", false, true},
    {"Scenegraph::MultiCameraNode", 1951, "Scenegraph::CameraNode", false, true},
    {"Fwd::FractureMoNode", 1783, "Scenegraph::Node", false, true},
    {"Scenegraph::PanoramaCameraNode", 1789, "Scenegraph::BaseCameraNode", false, true},
    {"Fwd::StereoCameraNode", 2143, "Scenegraph::CameraNode", false, true},
    {"Fwd::HMDCameraNode", 3083, "Scenegraph::CameraNode", false, true},
    {"Fwd::ColourTextureRampNode", 1811, "Scenegraph::BaseNode", false, true},
    {"Fwd::BaseGeneratorNode", 1823, "Scenegraph::Node", false, true},
    {"Fwd::ColourRampNode", 2027, "Scenegraph::BaseNode", false, true},
    {"Fwd::ExportVideoPostProcessNode", 2081, "Fwd::BasePostProcessNode", false, true},
    {"Scenegraph::FishEyeCameraNode", 2099, "Scenegraph::BaseCameraNode", false, true},
    {"Scenegraph::CylindricalCameraNode", 3011, "Scenegraph::BaseCameraNode", false, true},
    {"Fwd::CompositeEquirectangularNode", 3001, "Scenegraph::Node", false, true},
    {"Scenegraph::PointArrayNode", 2129, "Scenegraph::Node", false, true},
    {"Fwd::VideoRefineMaskSegmentationNode", 2237, "Fwd::VideoProcessingBaseNode", false, true},
    {"Fwd::PointCacheNode", 2311, "Scenegraph::Node", false, true},
    {"Fwd::Voronoi2DNode", 3371, "Scenegraph::Node", false, false},
    {"Fwd::ProbeGridNode", 2423, "Scenegraph::Node", false, true},
    {"Fwd::ProbeLightingNode", 2389, "Scenegraph::Node", false, true},
    {"Scenegraph::SelectInputNode", 2671, "Scenegraph::BaseNode", false, true},
    {"Scenegraph::RegionCameraNode", 2677, "Scenegraph::BaseCameraNode", false, true},
    {"Fwd::ObjectInstancerNode", 2731, "Scenegraph::Node", false, true},
    {"Scenegraph::OverlayLayerNode", 2789, "Scenegraph::BaseNode", false, true},
    {"Fwd::ImagePlaneNode", 2833, "Scenegraph::Node", false, true},
    {"Scenegraph::TextNode", 2897, "Scenegraph::Node", false, true},
    {"Fwd::RenderToSurfacesNode", 2957, "Scenegraph::BaseNode", false, true},
    {"Fwd::RenderToTextureNode", 2963, "Scenegraph::BaseNode", false, true},
    {"Fwd::ImageFileLoaderNode", 2999, "Fwd::VideoProcessingBaseNode", false, true},
    {"Fwd::ObjectBakeLightingNode", 3319, "Scenegraph::BaseNode", false, false},
    {"Fwd::SkyLightNode", 3329, "Scenegraph::Node", false, false},
    {"Fwd::VoxelConeRaytraceNode", 3331, "Scenegraph::BaseNode", false, false},
    {"Fwd::Render2DLayerNode", 3413, "Scenegraph::BaseNode", false, false},
    {"Fwd::ProjectImageNode", 3433, "Scenegraph::Node", false, false},
    {"Fwd::LineGeometryNode", 3449, "Scenegraph::Node", false, false},
    {"Fwd::LinesFromImageGeometryNode", 3499, "Scenegraph::Node", false, false},
    {"Fwd::DropShadowImageNode", 3457, "Scenegraph::Node", false, false},
    {"Fwd::FieldAffectorNode", 3463, "Scenegraph::Node", false, false},
    {"Fwd::ScreenProjectionNode", 3467, "Scenegraph::Node", false, false},
    {"Fwd::SubdivideNode", 3491, "Scenegraph::Node", false, false},
    {"Fwd::LayerPrecompSourceNode", 2267, "Fwd::VideoProcessingBaseNode", false, true},
    {"Fwd::ImageTileFileLoaderNode", 3461, "Fwd::VideoProcessingBaseNode", false, false},
    {"Fwd::KinectMeshNode", 1627, "Scenegraph::Node", false, true},
    {"Fwd::PhotonVisualiserNode", 1663, "Scenegraph::Node", false, true},
    {"Fwd::Primitive3DNode", 1973, "Scenegraph::Node", false, true},
    {"Fwd::GraphGeometryNode", 1993, "Scenegraph::Node", false, true},
    {"Fwd::FacialTrackingGeometryNode", 1999, "Scenegraph::Node", false, true},
    {"Fwd::ParticleGPUMeshWrapRenderNode", 2089, "Scenegraph::Node", false, true},
    {"Fwd::CombineGeometryNode", 2153, "Scenegraph::Node", false, true},
    {"Fwd::ExtrudedSplineGeometryNode", 2203, "Scenegraph::Node", false, true},
    {"Fwd::BlockGridGeometryNode", 2213, "Scenegraph::Node", false, true},
    {"Fwd::RigidBodyNode", 2309, "Scenegraph::Node", false, true},
    {"Fwd::GeometryNetworkReceiverNode", 2467, "Scenegraph::Node", false, true},
    {"Fwd::ParticleGPUTrailRenderNode", 2593, "Scenegraph::Node", false, true},
    {"Fwd::MeshingMeshGeneratorNode", 3037, "Scenegraph::Node", false, true},
    {"Fwd::RigidBodyRootNode", 3571, "Scenegraph::Node", false, false},
    {"OrvaneResource::MaterialNode", 1667, "Scenegraph::BaseNode", false, true},
    {"OrvaneResource::RealflowParticleNode", 3511, "Scenegraph::Node", false, false},
    {"Fwd::BlobTrackerNode", 1619, "Fwd::VideoProcessingBaseNode", false, true},
    {"Fwd::VideoTrackFeaturesNode", 1723, "Fwd::VideoProcessingBaseNode", false, true},
    {"Fwd::FaceTrackerNode", 2141, "Fwd::VideoProcessingBaseNode", false, true},
    {"Scenegraph::Curve2DPathNode", 3469, "Scenegraph::BaseNode", false, false},
    {"Fwd::ClonerNode", 1447, "Scenegraph::Node", false, true},
    {"Fwd::PlainMoEffectorNode", 1759, "Fwd::BaseMoEffectorNode", false, true},
    {"Fwd::RandomiseMoEffectorNode", 1777, "Fwd::BaseMoEffectorNode", false, true},
    {"Fwd::SineMoEffectorNode", 1889, "Fwd::BaseMoEffectorNode", false, true},
    {"Fwd::TargetMoEffectorNode", 1901, "Fwd::BaseMoEffectorNode", false, true},
    {"Scenegraph::InputSelectorModifierNode", 3671, "Scenegraph::BaseModifierNode", false, false},
    {"Fwd::EnvironmentMapNode", 2239, "Scenegraph::Node", false, false},
    {"Fwd::VideoSourceNode", 3391, "Fwd::VideoProcessingBaseNode", false, false},
    {"Fwd::SkyboxNode", 3323, "Scenegraph::Node", false, false},
    {"Fwd::ShadingBaseNode", 3407, "Scenegraph::BaseNode", false, false},
    {"Fwd::MultiMaterialSelectNode", 1871, "Scenegraph::BaseNode", false, true},
    {"Scenegraph::BaseResourceModifierNode", 709, "Scenegraph::BaseNode", false, true},
    {"Scenegraph::TextureResourceModifierNode", 1487, "Scenegraph::BaseResourceModifierNode", false, true},
    {"OrvaneResource::TextureBlenderNode", 1471, "Scenegraph::BaseResourceModifierNode", true, true},
    {"Fwd::TriangleOctreeNode", 1423, "Scenegraph::Node", false, true},
    {"Fwd::DiffuseBounceNode", 3373, "Scenegraph::Node", false, false},
    {"Fwd::DualLevelBrickmapNode", 3389, "Scenegraph::Node", false, false},
};

constexpr bool IsPrime(uint64_t value)
{
    if (value < 2)
        return false;
    for (uint64_t d = 2; d * d <= value; ++d)
        if (value % d == 0)
            return false;
    return true;
}

// Every prime is prime and no prime (and no class) appears twice.
constexpr bool CheckNodeTypePrimes(const NodeTypePrimeRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (!IsPrime(rows[i].m_prime))
            return false;
        for (size_t j = i + 1; j < count; ++j)
            if (rows[i].m_prime == rows[j].m_prime || rows[i].m_class == rows[j].m_class)
                return false;
    }
    return true;
}

static_assert(CheckNodeTypePrimes(kNodeTypePrimes, std::size(kNodeTypePrimes)),
              "engine type primes must be prime and unique");

// The prime of a class of the table; a class without a row does not compile.
consteval uint64_t NodeTypePrime(std::string_view className)
{
    for (const NodeTypePrimeRow& row : kNodeTypePrimes)
        if (row.m_class == className)
            return row.m_prime;
    throw "the class has no row in the table of engine type primes";
}

} // namespace Orvane::Scenegraph
