#pragma once
// One entry of a resource's action menu: the name the host shows (and hands back to
// ExecuteAction) and four one-byte flags the host's menu reads. A new entry's flags are
// 1, 0, 0, 0.

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace Orvane::FXBase {

struct ResourceAction {
    ResourceAction() = default;
    explicit ResourceAction(std::string name) : m_name(std::move(name)) {}
    ResourceAction(std::string name, const std::array<uint8_t, 4>& flags) : m_name(std::move(name)), m_flags(flags) {}

    bool operator==(const ResourceAction&) const = default;

    std::string m_name;
    std::array<uint8_t, 4> m_flags = {1, 0, 0, 0};
};

} // namespace Orvane::FXBase
