#pragma once
// The framework's own node table: the node types that live in the framework rather than
// in a node family (the placeholder for types no factory provides; the group node joins
// it with its own code). The application registers a factory filled by it first, so the
// framework types are found before the node families'.

namespace Orvane::FXBase {

class Factory;

// Appends the framework's rows to the factory's node table; answers true.
bool InitFxBaseFactory(Factory& factory);

} // namespace Orvane::FXBase
