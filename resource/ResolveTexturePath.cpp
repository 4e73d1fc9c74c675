#include "resource/ResolveTexturePath.h"

#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"

#include <vector>

namespace Orvane::OrvaneResource {

namespace {

std::vector<std::string> FolderPieces(const std::string& directory)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : directory) {
        if (c == '\\') {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

std::string LastFolderName(const std::string& directory)
{
    const std::vector<std::string> pieces = FolderPieces(directory);
    return pieces.empty() ? std::string() : pieces.back();
}

// "\a\b\c\" gives "\a\b\", "\a\" gives "\".
std::string ParentFolder(const std::string& directory)
{
    const std::vector<std::string> pieces = FolderPieces(directory);
    std::string parent = "\\";
    for (size_t i = 0; i + 1 < pieces.size(); ++i)
        parent += pieces[i] + "\\";
    return parent;
}

bool Exists(const std::string& path)
{
    if (Core::GetDirectory(path).empty())
        return false;
    Core::FileStream file;
    if (!file.Open(path, true))
        return false;
    file.Close();
    return true;
}

} // namespace

std::string SearchTextureFolders(const std::string& texturePath, const std::string& modelPath)
{
    const std::string drive = Core::GetDrive(modelPath);
    const std::string folder = Core::GetDirectory(modelPath);
    const std::string name = Core::GetFileName(texturePath);
    const std::string lastFolder = LastFolderName(Core::GetDirectory(texturePath));
    std::string parent = ParentFolder(folder);

    const std::string candidates[] = {
        texturePath,
        drive + folder + texturePath,
        drive + folder + lastFolder + "\\" + name,
        drive + parent + texturePath,
        drive + folder + "tex\\" + name,
        drive + folder + "texture\\" + name,
        drive + folder + "textures\\" + name,
    };
    for (const std::string& candidate : candidates)
        if (Exists(candidate))
            return candidate;
    // Up the model's folders one by one.
    while (!parent.empty() && parent != "\\") {
        parent = ParentFolder(parent);
        if (Exists(drive + parent + texturePath))
            return drive + parent + texturePath;
    }
    if (Exists(drive + folder + name))
        return drive + folder + name;
    return std::string();
}

std::string ResolveTexturePath(const std::string& texturePath, const std::string& modelPath,
                               const std::string& alternativeExtension)
{
    std::string drive, directory, name, extension;
    Core::SplitPath(texturePath, drive, directory, name, extension);
    const std::string alternative = SearchTextureFolders(drive + directory + name + alternativeExtension, modelPath);
    const std::string named = SearchTextureFolders(drive + directory + name + extension, modelPath);
    if (!alternative.empty())
        return alternative;
    if (!named.empty() || directory.find(".fbm") == std::string::npos)
        return named;
    std::string modelDrive, modelDirectory, modelName, modelExtension;
    Core::SplitPath(modelPath, modelDrive, modelDirectory, modelName, modelExtension);
    const std::string media =
        SearchTextureFolders(modelDrive + modelDirectory + modelName + ".fbm\\" + name + extension, modelPath);
    return media.empty() ? named : media;
}

} // namespace Orvane::OrvaneResource
