#pragma once

#include <string>

// Told the voice recorder screen's recording: the file and its length in
// whole seconds.
class QV_AudioRecorderDelegate {
public:
    virtual ~QV_AudioRecorderDelegate() = default;
    virtual void QV_AudioRecorderDidFinish(const std::string& file, int seconds) = 0;
};
