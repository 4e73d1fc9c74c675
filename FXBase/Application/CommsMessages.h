#pragma once
// Helpers shared by the network-edit senders and handlers.

namespace Orvane::FXBase {

class Document;
class Node;
class Property;

// The node and layer address of a property of the output feed manager.
extern const char* const kCommsOutputFeedAddress;

// The document the requests answer for: the current one, else the first of the list.
Document* GetCommsCurrentDocument();

// Whether the owner node shows the property with the gradient widget; the value of such
// a number travels with its channel count.
bool UsesGradientWidget(Node* owner, Property* property);

} // namespace Orvane::FXBase
