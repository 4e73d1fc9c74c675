#pragma once
// The uber-shader resource: the source text of an uber-shader read from its ".fx" file and
// the shader object built from it once, at load, primed with the compiled variants of the
// ".shc" file beside the source when there is one. The engine side makes the shader object
// (CreateShader, CreateShaderWithCache).

#include "FXBase/Resource/BaseSourceCodeResource.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {
class BaseUberShader;
class Stream;
} // namespace Orvane::Core

namespace Orvane::FXBase {

class UberShaderResource : public BaseSourceCodeResource {
public:
    static constexpr const char* kTypeId = "E7D95F1F-F293-4266-B369-EC3C5865317C";

    explicit UberShaderResource(ResourceImporter* importer) : BaseSourceCodeResource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    std::string GetTypeName() const override { return "Fwd Shader"; }
    // The source path without its drive.
    std::string GetName() const override;
    int32_t GetResourceKind() const override { return kResourceKindShader; }

    std::string GetSourceCode() const override { return m_sourceText; }
    std::string GetMessageText() const override { return m_messageText; }
    // Replaces the text; the shader is not rebuilt.
    void SetSourceCode(const std::string& text) override { m_sourceText = text; }
    // Writes the text to the project folder, below it at the source path without its
    // drive ('/' turned into '\'), replacing a file there. False for an empty text, a path
    // with a ".." component, a file that cannot be created or a short write.
    bool SaveSourceCode() override;
    bool ResetMessageText() override;

    // Stores the path and builds the shader from the file's text, with the variants of the
    // ".shc" file beside it when that opens. True when a shader exists.
    bool Load(const std::string& path);

    // The source path's drive, directory and file name with ".shc".
    static std::string GetCachePath(const std::string& sourcePath);

    Core::BaseUberShader* GetBaseShader() const { return m_shader; }
    // Holds a reference to the shader (null for none), releasing the previous one.
    void SetShader(Core::BaseUberShader* shader);

    // A new shader object from the text and the stream of compiled variants, or null.
    virtual Core::BaseUberShader* CreateShaderWithCache(const char* text, uint32_t length, Core::Stream* cache) = 0;
    // A new shader object from the text, or null.
    virtual Core::BaseUberShader* CreateShader(const char* text, uint32_t length) = 0;

protected:
    ~UberShaderResource() override;

    Core::BaseUberShader* m_shader = nullptr;
    std::string m_sourceText;
    std::string m_messageText;
};

} // namespace Orvane::FXBase
