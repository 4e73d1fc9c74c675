#pragma once
// The content of a node-bin file: the bins, in order, and the resources their nodes use.
// The file is a project file's root element holding one NodeBinDocument element with the
// resources and one NodeBin element per bin.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::FXBase {

class FactoryManager;
class LoadContext;
class NodeBin;
class ResourceManager;
class SaveContext;

class NodeBinDocument {
public:
    static constexpr int32_t kDefaultTimeBase = 6000;

    // A resource manager bound to no document, a reference on the process's factory
    // manager (made and initialised when there is none), no bins, time base 6000.
    NodeBinDocument();
    // Destroys the bins and the resource manager, releases the factory manager.
    virtual ~NodeBinDocument();

    NodeBinDocument(const NodeBinDocument&) = delete;
    NodeBinDocument& operator=(const NodeBinDocument&) = delete;

    ResourceManager* GetResourceManager() const { return m_resourceManager.get(); }
    FactoryManager* GetFactoryManager() const { return m_factoryManager; }

    // Appends the bin; the document owns it from then on. Null is ignored.
    void AddBin(NodeBin* bin);
    // Destroys the first listed occurrence of the bin; nothing when it is not listed.
    void RemoveBin(NodeBin* bin);
    // Destroys every bin.
    void DeleteBins();
    uint32_t GetNumBins() const { return static_cast<uint32_t>(m_bins.size()); }
    // Null beyond the count.
    NodeBin* GetBin(uint32_t index) const;

    const std::string& GetPath() const { return m_path; }
    // The path: folder, "\", name, "_", a new GUID, ".ofxbin" (backslash of record).
    void MakeFileName(const std::string& name, const std::string& folder);
    int32_t GetTimeBase() const { return m_timeBase; }
    void SetTimeBase(int32_t timeBase) { m_timeBase = timeBase; }

    // Writes the file: root line, NodeBinDocument with the resources and each bin that has
    // a layer. False (reported) only without a context or stream.
    bool Save(SaveContext* context) const;
    // Reads the context's parsed tree. False (reported) for a tree that is not a node-bin
    // file or a bin that fails to load; bins loaded before stay.
    bool Load(LoadContext* context);

private:
    std::unique_ptr<ResourceManager> m_resourceManager;
    FactoryManager* m_factoryManager = nullptr;
    std::vector<std::unique_ptr<NodeBin>> m_bins;
    std::string m_path;
    int32_t m_timeBase = kDefaultTimeBase;
};

} // namespace Orvane::FXBase
