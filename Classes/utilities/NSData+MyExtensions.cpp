/*
 * Hashes the receiver's bytes by handing the view straight to platform::md5Hex.
 */
#include "NSData+MyExtensions.h"

#include "Md5.h"

std::string NSData_MyExtensions::md5(std::string_view receiver) { return platform::md5Hex(receiver); }
