#pragma once
// A node bin: a saved, reusable collection of nodes: one layer (with its nodes, their
// links and time segments) under a name, a category and a GUID, with the names of its
// authors. Bins live in a node-bin document (NodeBinDocument), written to and read from
// a node-bin file (".ofxbin"), whose layer elements are those of a project file.
//
// Not reference counted: the document that lists a bin owns it. Main thread only.

#include <string>
#include <vector>

namespace Orvane::FXBase {

class Document;
class Layer;
class LoadContext;
class NodeBinDocument;
class SaveContext;

class NodeBin {
public:
    // Empty texts, no authors, no layer; the owner is not owned.
    explicit NodeBin(NodeBinDocument* owner);
    explicit NodeBin(Document* owner);
    // Releases the layer.
    virtual ~NodeBin();

    NodeBin(const NodeBin&) = delete;
    NodeBin& operator=(const NodeBin&) = delete;

    NodeBinDocument* GetOwnerBinDocument() const { return m_ownerBinDocument; }
    Document* GetOwnerDocument() const { return m_ownerDocument; }

    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    void SetCategory(const std::string& category) { m_category = category; }
    const std::string& GetCategory() const { return m_category; }
    void SetGuid(const std::string& guid) { m_guid = guid; }
    const std::string& GetGuid() const { return m_guid; }

    // Appends the name unless the list holds it already (compared without regard to case).
    void AddAuthor(const std::string& name);
    const std::vector<std::string>& GetAuthors() const { return m_authors; }

    // Releases the layer held before and takes over the caller's reference (null: none).
    void SetLayer(Layer* layer);
    Layer* GetLayer() const { return m_layer; }

    // Writes the NodeBin element: attributes, authors and the layer's element. A bin
    // without a layer writes nothing and answers false, without a report.
    bool Save(SaveContext* context) const;
    // Reads the context's current NodeBin element: guid (a new GUID when absent), name
    // (required), category and the Layer child as the bin's layer. Authors are not read.
    bool Load(LoadContext* context);
    // A new bin (the caller owns it) with the same owner and category, the name followed
    // by " Copy", a new GUID, no authors and a clone of the layer with new GUIDs.
    NodeBin* Copy() const;

private:
    std::string m_name;
    std::string m_category;
    std::string m_guid;
    std::vector<std::string> m_authors;
    Layer* m_layer = nullptr;
    NodeBinDocument* m_ownerBinDocument = nullptr;
    Document* m_ownerDocument = nullptr;
};

} // namespace Orvane::FXBase
