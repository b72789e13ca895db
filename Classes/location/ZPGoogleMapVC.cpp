#include "ZPGoogleMapVC.h"

#include "QV_ZPConstant.h"

std::string ZPGoogleMapVC::screenTitle() const { return localized("ZP_Location"); }
