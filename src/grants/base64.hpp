// The strict Base64 decoder lives in base; grants code keeps including it by this name.
#pragma once

#include "base/base64.hpp"  // decode_base64_strict
