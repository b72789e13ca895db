#include "NoVek_WithdrawCoin_NoVekVC.h"

NoVek_WithdrawCoin_NoVekVC::NoVek_WithdrawCoin_NoVekVC() = default;
NoVek_WithdrawCoin_NoVekVC::~NoVek_WithdrawCoin_NoVekVC() = default;

void NoVek_WithdrawCoin_NoVekVC::init() {}
