#pragma once

#include <optional>
#include <string>

// The content cipher of message bodies: triple DES (three keys) in CBC mode
// with PKCS #7 padding, Base64 on the wire.
//
// This is obfuscation of the body text, not confidentiality between the two
// ends: the key is derived from fields that travel in the same body (see
// QV_ZPMessageObject::contentKey) and the IV is one fixed value shared by
// every client of a deployment. The IV is the built-in setting
// "messageContentIv" (16 hex digits, Resources/settings.json).
//
// Keys and texts are never logged.
class QV_DESUtil {
public:
    // The Base64 text (with "=" padding, no line breaks) of the enciphered
    // UTF-8 bytes of `text`. The key bytes are the first 24 bytes of `key`.
    // The empty text when either argument is absent or empty, when the key is
    // shorter than 24 bytes, or when the IV setting is unusable (the last two
    // are logged).
    static std::string encryptDESStr(const std::optional<std::string>& text,
                                     const std::optional<std::string>& key);

    // Deciphers Base64 text (characters outside the Base64 alphabet are
    // skipped). The empty text when either argument is absent or empty, the
    // key is shorter than 24 bytes, or deciphering fails (bad length or
    // padding); nullopt when the deciphered bytes are not valid UTF-8.
    static std::optional<std::string> decryptDESStr(const std::optional<std::string>& text,
                                                    const std::optional<std::string>& key);

    // The 8 IV bytes from the settings; nullopt (logged) when the setting is
    // missing or is not 16 hex digits.
    static std::optional<std::string> contentIv();

    static constexpr const char* kIvSettingKey = "messageContentIv";
};
