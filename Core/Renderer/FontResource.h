#pragma once
// The bytes of a font file (TrueType or OpenType) that a project carries. The resource
// keeps them for its whole life; the text renderer builds its fonts from them. The bytes
// are not examined here: a file that is no font fails only when a font is built from it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orvane::Core {

class FontResource {
public:
    FontResource() = default;
    virtual ~FontResource();
    FontResource(const FontResource&) = delete;
    FontResource& operator=(const FontResource&) = delete;

    // Keeps a copy of the font file's bytes, replacing any earlier ones.
    void SetData(const void* bytes, size_t size);

    const uint8_t* GetData() const { return m_data.data(); }
    size_t GetSize() const { return m_data.size(); }
    bool HasData() const { return !m_data.empty(); }

private:
    std::vector<uint8_t> m_data;
};

} // namespace Orvane::Core
