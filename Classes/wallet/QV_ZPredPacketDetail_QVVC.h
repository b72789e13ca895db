#pragma once

#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace platform {
class Label;
}

// A red packet's details, in their least form: the sender, the greeting and
// what is left of the packet, or the server's message when the packet
// could not be had.
//
// Create with std::make_shared, set qv_dataDict (the "redPacket/getRedPacket"
// reply, or its failure reply) and isGroup, init(), push. Main thread only.
class QV_ZPredPacketDetail_QVVC : public TGBaseViewController {
public:
    QV_ZPredPacketDetail_QVVC();
    ~QV_ZPredPacketDetail_QVVC() override;

    nlohmann::json qv_dataDict;
    bool isGroup = false;

    void init();

    std::shared_ptr<platform::Label> senderLabel;
    std::shared_ptr<platform::Label> greetLabel;
    std::shared_ptr<platform::Label> overLabel;
};
