#pragma once

// The off-loop half of the feed records' getMatchData: a missing layout is
// built on the worker pool and stored in its shared cache there; on the main
// loop the record (when it still exists) takes it and the caller's handler
// gets it with the object it passed.

#include "Cache.h"
#include "WorkerPool.h"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class MatchParser;

template <class Record>
void weiboBuildLayoutOffLoop(std::weak_ptr<Record> record, std::function<std::shared_ptr<MatchParser>()> build,
                             platform::Cache<std::string, MatchParser>& cache, std::string key,
                             void (Record::*attach)(const std::shared_ptr<MatchParser>&),
                             std::function<void(std::shared_ptr<MatchParser>, std::any)> completion, std::any data) {
    platform::WorkerPool::shared().submit<std::shared_ptr<MatchParser>>(
        [build = std::move(build), &cache, key = std::move(key)] {
            auto parser = build();
            cache.setObject(key, parser);
            return parser;
        },
        [record = std::move(record), attach, completion = std::move(completion),
         data = std::move(data)](std::shared_ptr<MatchParser> parser) {
            auto self = record.lock();
            if (!self) return;
            ((*self).*attach)(parser);
            if (completion) completion(parser, data);
        });
}
