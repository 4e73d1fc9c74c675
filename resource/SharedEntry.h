#pragma once
// One loaded file shared by its users through the loader handler: the key it was created
// under and every name under which it was asked for. A typed entry also holds the shared
// object (not owned by the entry's users; the handler releases it with the entry's last
// use). Main thread only.

#include "Core/System/RefCounter.h"

#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

class MDDChunkAnimation;
class MDDFile;

class SharedEntry : public Core::RefCounter {
public:
    SharedEntry() = default;
    ~SharedEntry() override;
    SharedEntry(const SharedEntry&) = delete;
    SharedEntry& operator=(const SharedEntry&) = delete;

    // Appends a copy of the name to the user names.
    void AddUserName(const std::string& name) { m_names.push_back(name); }

    // One of the names equals the text, ASCII case ignored.
    bool HasName(const std::string& name) const;
    // HasName, or else the path's file name with its extension equals the key (case
    // ignored): a request for C:\other\ship.obj matches the entry made for D:\a\ship.obj.
    bool MatchesName(const std::string& path) const;

    std::string m_key;
    std::vector<std::string> m_names;
};

template <typename T>
class SharedObjectEntry : public SharedEntry {
public:
    T* m_object = nullptr;
};

using MDDFileEntry = SharedObjectEntry<MDDFile>;
using MDDChunkAnimationEntry = SharedObjectEntry<MDDChunkAnimation>;

} // namespace Orvane::OrvaneResource
