#pragma once

#include <nlohmann/json.hpp>

#include <string>

// What a QR code's text means, tested in this order (the first three only
// for the scanner's camera; a picture's code starts at the card link):
//
//   1 contains "pub&open&acc"                          open platform login
//   2 26 characters (UTF-16) containing "pub&acc"      public account login
//   3 30 characters containing "user&login"            another client's login
//   4 contains "zinId": a card link; the id follows "zinId=" ("=user" a
//     user card, else "=group" a group card, else "=open" a page (an http
//     or https address as id, else a bad address), else nothing)
//   5 begins with "http://" or "https://" (any case)    a web page
//   6 exactly 20 characters, all digits                a payment code
//   7 lacks "userId" or "userName"                     nothing usable
//   8 a JSON object holding both                       a receiving code
//     (a text naming both that is no JSON object is nothing usable)
//
// One grammar for the scanner and the chat's codes in pictures.
struct ZPScannedContent {
    enum class Kind {
        OpenPlatformLogin,   // the login confirmation, type 1
        PublicAccountLogin,  // type 0
        ClientLogin,         // type 2
        UserCard,            // value: the user id
        GroupCard,           // value: the room id
        OpenPage,            // value: the address
        BadPageAddress,      // an "=open" card whose id is no web address
        CardOfNoKind,        // a card link naming no known kind
        WebPage,             // value: the whole text
        PaymentCode,         // value: the text
        NothingUsable,
        ReceivingCode,       // object: the parsed code
    };
    Kind kind = Kind::NothingUsable;
    std::string value;
    nlohmann::json object;

    static ZPScannedContent ofText(const std::string& text, bool fromCamera);
    // Non-empty and only "0123456789".
    static bool isNumber(const std::string& text);
};
