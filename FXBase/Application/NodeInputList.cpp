#include "FXBase/Application/NodeInputList.h"

#include "Core/System/Tokenizer.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

constexpr int32_t kRowWidth = 130;
constexpr int32_t kConnectorSize = 13;

InputTreeItem* FindItem(const std::vector<std::unique_ptr<InputTreeItem>>& items, size_t first,
                        const std::string& name)
{
    for (size_t i = first; i < items.size(); ++i) {
        if (items[i]->m_name == name)
            return items[i].get();
    }
    return nullptr;
}

} // namespace

void SplitInputName(const NodeInputRecord& record, std::vector<std::string>& parts)
{
    parts.clear();
    Core::Tokenizer tokenizer(record.m_name, "::");
    std::string token;
    while (tokenizer.Next(token))
        parts.push_back(token);
}

void BuildInputTree(NodeInputRecords& records, InputTree& tree, const std::vector<InputLink>& links)
{
    auto root = std::make_unique<InputTreeItem>();
    root->m_expanded = true;
    InputTreeItem* rootItem = root.get();
    tree.insert(tree.begin(), std::move(root));

    std::vector<std::string> parts;
    for (NodeInputRecord& record : records) {
        // Marks are only ever set here; a record that arrived connected stays so.
        for (const InputLink& link : links) {
            if (link.m_inputName == record.m_name) {
                record.m_connected = true;
                break;
            }
        }
        SplitInputName(record, parts);
        if (!parts.empty())
            record.m_displayName = parts.back();
        if (parts.size() <= 1) {
            rootItem->m_records.push_back(&record);
            record.m_group = rootItem;
            continue;
        }
        // The parts but the last name the path of groups; the top level is the tree list
        // without its root item.
        InputTreeItem* current = nullptr;
        for (size_t p = 0; p + 1 < parts.size(); ++p) {
            const std::string& part = parts[p];
            InputTreeItem* found = current ? FindItem(current->m_items, 0, part) : FindItem(tree, 1, part);
            if (!found) {
                auto item = std::make_unique<InputTreeItem>();
                item->m_name = part;
                item->m_fullName = current ? current->m_fullName + "::" + part : part;
                item->m_parent = current;
                item->m_expanded = false;
                found = item.get();
                if (current)
                    current->m_items.push_back(std::move(item));
                else
                    tree.push_back(std::move(item));
            }
            current = found;
        }
        current->m_records.push_back(&record);
        record.m_group = current;
    }
}

void LayoutInputTree(InputTreeItem& item, int32_t& y, int32_t rowHeight)
{
    item.m_rect = GraphRect{0, y, kRowWidth, y + rowHeight};
    if (!item.m_name.empty())
        y += rowHeight;
    if (item.m_expanded) {
        for (NodeInputRecord* record : item.m_records) {
            record->m_rowRect = GraphRect{0, y, kRowWidth, y + rowHeight};
            y += rowHeight;
        }
        for (const auto& child : item.m_items) {
            if (child->m_expanded) {
                LayoutInputTree(*child, y, rowHeight);
            } else {
                child->m_rect = GraphRect{0, y, kRowWidth, y + rowHeight};
                y += rowHeight;
            }
        }
    }
    item.m_rect.m_bottom = y;
}

void LayoutInputs(NodeInputRecords& records, InputTree& tree, int32_t rowHeight)
{
    int32_t y = 0;
    for (const auto& item : tree)
        LayoutInputTree(*item, y, rowHeight);

    int32_t k = 0;
    for (NodeInputRecord& record : records) {
        if (!record.m_connected)
            continue;
        const int32_t left = -13 + 14 * std::max(0, k - 3);
        const int32_t top = -11 + 13 * std::min(k, 3);
        record.m_connectorRect = GraphRect{left, top, left + kConnectorSize, top + kConnectorSize};
        ++k;
    }
}

} // namespace Orvane::FXBase
