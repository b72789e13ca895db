/*
 * Defines the search filter's defaulted constructor and destructor out of line.
 */
#include "QV_SearchData.h"

QV_SearchData::QV_SearchData() = default;
QV_SearchData::~QV_SearchData() = default;
