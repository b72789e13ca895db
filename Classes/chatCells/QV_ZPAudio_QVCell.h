#pragma once

#include "QV_AudioPlayerTool.h"
#include "QV_ZPBaseChat_QVCell.h"

#include <memory>
#include <string>

// The bubble of a voice message (type 3): a bubble whose width grows with
// the recording's length, holding the voice player (wave icon, length,
// tap to play or pause). Playing a received voice sends its read receipt
// and hides its unread dot; every end of playback is posted with the cell
// (zpchatcells::kVoiceStartNotification) so that the chat screen can go on
// with the next voice. A received read-once voice starts its countdown
// once it has played to its end (mine when it is sent) and fades out when
// the countdown ends. Main thread only.
class QV_ZPAudio_QVCell : public QV_ZPBaseChat_QVCell, public QV_AudioPlayerToolDelegate {
public:
    // Length label colours by side.
    static platform::Color ownTextColor();
    static platform::Color receivedTextColor();
    static constexpr double kMinBubbleWidth = 70;
    static constexpr double kMaxLengthWidth = 130; // what the length adds at most
    static constexpr double kBubbleHeight = 37;
    static constexpr double kHeight = 55;
    static constexpr double kReceivedGroupHeight = 65;
    static constexpr double kBurnExtra = 30;

    explicit QV_ZPAudio_QVCell(std::string reuseIdentifier);
    ~QV_ZPAudio_QVCell() override;
    std::string className() const override { return "QV_ZPAudio_QVCell"; }

    std::shared_ptr<QV_AudioPlayerTool> audioPlayer;
    // The message whose countdown was started by the end of its playback:
    // a replay does not start it again. Cleared when the cell shows another
    // message.
    std::string burnStartedMessageId;

    void creatUI() override;
    void setCellData() override;
    void drawIsRead() override;
    void drawIsSend() override;
    static double getChatCellHeight(Msg& msg);
    // Points a second of length adds to the bubble on a screen this wide.
    static int lengthStep(double screenWidth);
    // The bubble's width for a length on a screen this wide.
    static double bubbleWidth(int64_t seconds, double screenWidth);

    // ---- the player's events
    void didAudioOpen() override;
    void didAudioPlayBegin() override;
    void didAudioPlayEnd() override;

    // Starts the countdown after a playback, once per message.
    void timeGo(const std::string& messageId);
    // The countdown's end: the bubble and its mark fade, and the host drops
    // the message.
    void deleteMsg(const MsgRef& message);

private:
    void restartCountdown();
    // The file the player plays for the current message ("" for none).
    std::string voiceFile() const;
};
