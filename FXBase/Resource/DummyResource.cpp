// The placeholder resource has no behaviour beyond its header; this unit keeps its
// virtual table in one place.
#include "FXBase/Resource/DummyResource.h"
