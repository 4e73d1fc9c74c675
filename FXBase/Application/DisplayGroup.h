#pragma once
// A display group of a layer: a named grouping of the layer's nodes for the editor. Nodes
// belong to it by its integer key (the node attribute displayGroupKey; 0 means none). The
// layer owns its groups. Keys come from one process-wide counter starting at 1.

#include "FXBase/Application/Time.h"
#include "FXBase/TreeNode/TreeNode.h"

#include <cstdint>
#include <string>

namespace Orvane::FXBase {

class SaveContext;

class DisplayGroup : public TreeNode {
public:
    // Named "", visible, editor handle 0, the next key of the counter.
    DisplayGroup();
    // A group with a given key (through SetKey).
    explicit DisplayGroup(int32_t key);
    ~DisplayGroup() override = default;

    int32_t GetTreeNodeType() const override { return kTreeNodeDisplayGroup; }
    // Visits the group and nothing else.
    void Accept(TreeNodeIterator* iterator) override;

    int32_t GetKey() const { return m_key; }
    // Stores the key and raises the counter to key + 1 when it is lower. A key at the
    // 32-bit limit leaves the counter as it is (warned), since key + 1 does not exist.
    void SetKey(int32_t key);
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    // Flips visible; answers the new value.
    bool ToggleVisible() { return m_visible = !m_visible; }
    uint64_t GetEditorHandle() const { return m_editorHandle; }
    void SetEditorHandle(uint64_t handle) { m_editorHandle = handle; }
    // Not saved and not used by playback.
    Time& GetTime() { return m_time; }

    // Writes the DisplayGroup element; false (reported) without a context or stream.
    bool Save(SaveContext* context) const;

    // The key the next group takes.
    static int32_t GetNextKey();

private:
    std::string m_name;
    Time m_time;
    bool m_visible = true;
    uint64_t m_editorHandle = 0;
    int32_t m_key = 0;
};

} // namespace Orvane::FXBase
