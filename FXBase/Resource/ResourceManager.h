#pragma once
// The resources of a document, in order, one reference held on each.

#include <cstdint>
#include <vector>

namespace Orvane::FXBase {

class Document;
class LoadContext;
class Resource;
class SaveContext;

class ResourceManager {
public:
    // Bound to a document, or to none.
    explicit ResourceManager(Document* document = nullptr) : m_document(document) {}
    // Releases the resources.
    ~ResourceManager();

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    Document* GetDocument() const { return m_document; }

    // Appends the resource and takes a reference. Null is refused.
    bool AddResource(Resource* resource);
    uint32_t GetNumResources() const { return static_cast<uint32_t>(m_resources.size()); }
    Resource* GetResource(uint32_t index) const;

    // The resource whose 16-bit id equals the low 16 bits of the reference, here first and
    // then in the documents the bound document refers to; null when none has it (and for
    // a reference whose low 16 bits are 0, which means none).
    Resource* FindResource(uint32_t reference) const;

    // --- project file ------------------------------------------------------------------------
    // Writes the ResourceManager element. Resources are written by their importers, which
    // this manager does not have yet: the element is written empty, and a manager holding
    // resources says so with a warning. False (reported) without a context or stream.
    bool Save(SaveContext* context) const;
    // Reads the Resource children of the context's current element. An entry without id
    // or classId fails the load (reported); an entry whose importer class cannot be
    // created is reported and skipped, as are entries whose id is already taken.
    bool Load(LoadContext* context);

private:
    Resource* FindOwnResource(uint32_t id) const;

    Document* m_document;
    std::vector<Resource*> m_resources;
};

} // namespace Orvane::FXBase
