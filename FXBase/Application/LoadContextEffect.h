#pragma once
// Node creation for the tree readers: the node named by the "classId" attribute of the
// load context's current element, made by the current document's factory manager.

namespace Orvane::FXBase {

class Effect;
class LoadContext;

// A new node (one reference for the caller), or null: reported without a context or
// current element ("invalid node to create effect from"), without a current document
// ("invalid fxDocument") or without the attribute ("invalid classId"); null without a
// report when no factory provides the class.
Effect* CreateEffectFromContext(const LoadContext* context);

} // namespace Orvane::FXBase
