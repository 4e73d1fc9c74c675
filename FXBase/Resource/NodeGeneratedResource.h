#pragma once
// Data that a node produced and keeps as a project resource: a buffer in memory and a data
// file of the same bytes in the document's folder, named from the node's name and GUID.
// The project stores the file name and the node's text ("String Data") with the importer;
// on load the importer reads the file back by that name (from the mounted project archive
// when the project runs from one).
//
// Files are written only under plain names as MakeFileName makes them (no separator, no
// drive, not "." or ".."): the name comes from the project file, and anything else could
// write outside the document's folder.

#include "FXBase/Resource/Resource.h"

#include <cstdint>
#include <string>

namespace Orvane::FXBase {

class NodeGeneratedResource : public Resource {
public:
    static constexpr const char* kTypeId = "122FCA58-07E9-4190-A387-54E9AC92CD4B";
    static constexpr const char* kImporterClassId = "3D650562-CBEF-4774-91F0-9CC1F6CA126D";

    explicit NodeGeneratedResource(ResourceImporter* importer) : Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The file name as stored.
    std::string GetName() const override { return m_fileName; }
    std::string GetTypeName() const override { return "Node Generated Resource"; }

    // Stores the names, then reads the file whole into a new buffer. False (names kept, no
    // buffer) when it cannot be opened or is empty.
    bool Load(const std::string& fileName, const std::string& stringData);
    // Rewrites the data file (never from the mounted archive) and holds the new buffer
    // (allocated with new[]), whatever the write answered; the importer's "String Data"
    // takes the text. False when the write failed; false without taking the buffer when the
    // resource has no file name.
    bool SetData(uint8_t* data, uint32_t size, const std::string& stringData);
    // Stores all four as they are (the buffer is taken); touches no file. True.
    bool SetContents(const std::string& fileName, const std::string& stringData, uint8_t* data, uint32_t size);

    const std::string& GetFileName() const { return m_fileName; }
    const std::string& GetStringData() const { return m_stringData; }
    const uint8_t* GetData() const { return m_data; }
    uint32_t GetDataSize() const { return m_dataSize; }

    // A new resource of the current document, its data written to a file named by
    // MakeFileName(text1, text2, suffix): its id (lowest free), 0 when the importer class is
    // not registered or there is no current document (the buffer is then not taken).
    static uint32_t Create(const std::string& text1, const std::string& text2, const std::string& suffix,
                           uint8_t* data, uint32_t size, const std::string& stringData);
    // The two texts joined, keeping ASCII letters, digits and "-", turning blanks and
    // underscores into "_" and dropping everything else; "unknown_node" when nothing is
    // left; then the suffix unchanged.
    static std::string MakeFileName(const std::string& text1, const std::string& text2, const std::string& suffix);
    // The current document's folder, a backslash and the name, "/" turned into "\". Empty
    // (reported) without a current document.
    static std::string MakeFullPath(const std::string& fileName);
    // Creates (truncating) the file in the document's folder and writes the buffer. False,
    // reported, when the name is not plain, the file cannot be created or not every byte
    // was written.
    static bool WriteDataFile(const std::string& fileName, const uint8_t* data, uint32_t size);
    // A name without separators or drive that is neither "." nor "..".
    static bool IsPlainFileName(const std::string& fileName);

protected:
    // Deletes the buffer.
    ~NodeGeneratedResource() override;

private:
    std::string m_fileName;
    std::string m_stringData;
    uint8_t* m_data = nullptr;
    uint32_t m_dataSize = 0;
};

} // namespace Orvane::FXBase
