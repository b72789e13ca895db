#pragma once

// What the benchmarks of the messages tab and the chat screen share: the
// texts their stores are filled with, the messages tab opened, one timed
// reload of it, and a chat opened and shown as the tab opens it.

#include "NotificationCenter.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZPUserObject.h"
#include "ScreenBenchWorld.h"
#include "ZPSessionNotifications.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace bench {

// Texts of 1 to `mostWords` words, English and Chinese, the same every run
// for a seed.
inline std::string chatText(std::uint32_t& seed, std::uint32_t mostWords = 40) {
    static const char* const words[] = {"好的", "明天", "见", "meeting", "moved", "to", "3pm", "👍", "哈哈",
                                        "could", "you", "send", "the", "file", "文件", "已经", "发送", "了",
                                        "thanks", "a", "lot", "周末", "愉快", "ok", "[嘿嘿]"};
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    std::string text;
    const std::uint32_t count = 1 + next(mostWords);
    for (std::uint32_t w = 0; w < count; ++w) {
        if (!text.empty()) text += ' ';
        text += words[next(sizeof(words) / sizeof(words[0]))];
    }
    return text;
}

// The messages tab made, pushed over the home screen and shown.
inline std::shared_ptr<QV_ZPMsg_QVViewController> openShownTab(ScreenBenchWorld& world) {
    auto list = std::make_shared<QV_ZPMsg_QVViewController>();
    list->init();
    world.navigation->pushViewController(list, false);
    (void)list->view();
    world.settle(1.5);
    return list;
}

// Timed: the burst-end notice the open tab observes (kAllMsgNotification)
// and the full reload it runs, then the window's next frame (drawFrame).
// Not timed: the check that the tab read its `rows` rows again
// and shows them.
inline void reloadShownTab(benchmark::State& state, ScreenBenchWorld& world, QV_ZPMsg_QVViewController& list,
                           size_t rows) {
    const int reloads = list.reloadCount;
    platform::NotificationCenter::defaultCenter().post(zpsession::kAllMsgNotification);
    auto frame = world.drawFrame();
    benchmark::DoNotOptimize(frame);
    state.PauseTiming();
    if (list.reloadCount != reloads + 1 || list.qv_array.size() != rows || list.tableView->visibleCells().empty())
        state.SkipWithError("the rows were not reloaded and shown");
    state.ResumeTiming();
}

// The partner's chat made as the messages tab opens it, pushed, its first
// page read and shown: the queued completion run and the window's next
// frame (drawFrame).
inline std::shared_ptr<QV_ZPChat_QVViewController> openShownChat(ScreenBenchWorld& world,
                                                                 const std::shared_ptr<QV_ZPUserObject>& partner) {
    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    chat->title = partner->userNickname;
    chat->newMsgCount = 0;
    chat->setChatPerson(partner);
    chat->init();
    world.navigation->pushViewController(chat, false);
    (void)chat->view();
    ScreenBenchWorld::drain();
    auto frame = world.drawFrame();
    benchmark::DoNotOptimize(frame);
    return chat;
}

} // namespace bench
