#pragma once
// The search for texture files named by model files: model files carry the paths of the
// machine they were made on, so the texture is looked for beside the model and in the
// usual texture folders around it.

#include <string>

namespace Orvane::OrvaneResource {

// The first existing candidate for a texture path around a model path (both system paths),
// or empty text.
std::string SearchTextureFolders(const std::string& texturePath, const std::string& modelPath);

// The texture with the alternative extension (".dds", say) wins over the named one; a
// texture of an FBX media folder (".fbm") is also looked for in the model's own one.
// Empty text when nothing exists.
std::string ResolveTexturePath(const std::string& texturePath, const std::string& modelPath,
                               const std::string& alternativeExtension);

} // namespace Orvane::OrvaneResource
