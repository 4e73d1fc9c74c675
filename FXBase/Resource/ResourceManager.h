#pragma once
// The resource manager lives with the document in FXBase/Application.
#include "FXBase/Application/ResourceManager.h"
