#pragma once
// The placeholder node: it stands in a document for a node whose own type is not
// created. It carries everything read for that node (class id, colour, attributes,
// properties, links and sub-nodes) without any behaviour of the type, and writes it back
// under the class id it was read with, so that loading and saving loses nothing.
//
// It has no engine node: every engine-side step of the passes finds nothing to do.

#include "FXBase/Effect/Effect.h"

#include <cstdint>
#include <string>

namespace Orvane::FXBase {

class DummyEffect : public Effect {
public:
    // The placeholder's own row of the framework's node table.
    static constexpr const char* kClassId = "93860A73-485E-4ab2-ADA0-F4B8673AEBF2";
    static constexpr const char* kName = "Unloaded Effect";
    static constexpr uint32_t kDefaultColour = 0x969696;

    // Named "Unloaded Effect", no stored class id, colour 0x969696.
    DummyEffect();

    // The class id of the type the node stands for; written in place of the node's own.
    void SetStoredClassId(const std::string& classId) { m_storedClassId = classId; }
    const std::string& GetStoredClassId() const { return m_storedClassId; }
    // The colour shown and saved for the node (not the class colour of the node part).
    void SetColour(uint32_t colour) { m_colour = colour; }
    uint32_t GetColour() const override { return m_colour; }

    Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }
    bool KeepsUnknownProperties() const override { return true; }

    // Copies onto another placeholder also carry the stored class id, the colour and the
    // groups and properties that the destination lacks, so a copied placeholder still
    // writes back everything the original holds; then the effect's copy runs.
    bool CopyTo(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                bool copyChildren) override;
    bool CopyToExisting(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                        bool copyChildren) override;
    bool CopyToKeepingName(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                           bool copyChildren, bool copyDefault) override;

    // The constructor of the node-table row.
    static Effect* Construct();

protected:
    ~DummyEffect() override;

private:
    // The placeholder's own state onto a placeholder destination; nothing for any other.
    void CopyPlaceholderTo(Node* destination) const;

    std::string m_storedClassId;
    uint32_t m_colour = kDefaultColour;
};

} // namespace Orvane::FXBase
