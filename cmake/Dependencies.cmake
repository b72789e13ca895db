# Every third-party dependency comes from a Debian package (scripts/install-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
# The public-suffix list for the top-level names of bare web addresses
# (without it, a short list of common names).
pkg_check_modules(LIBPSL IMPORTED_TARGET libpsl)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo pangoft2 fontconfig)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(STROPHE REQUIRED IMPORTED_TARGET libstrophe)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# The desktop window watches a Wayland display's connection for events
# (optional; an X11 display's needs only the headers SDL's own bring).
pkg_check_modules(WAYLAND_CLIENT IMPORTED_TARGET wayland-client)
pkg_check_modules(EXIF REQUIRED IMPORTED_TARGET libexif)
# libavfilter: the volume, mixing and trimming of composed sound.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample
  libavfilter)
# AMR-NB voice messages: the encoder (the media layer) and the decoder (tests).
pkg_check_modules(OPENCORE_AMRNB REQUIRED IMPORTED_TARGET opencore-amrnb)
# The packed real FFT of the voice effects.
pkg_check_modules(KISSFFT REQUIRED IMPORTED_TARGET kissfft-float)
# MP3 output of the voice effects.
pkg_check_modules(LAME REQUIRED IMPORTED_TARGET lame)
pkg_check_modules(LIBNOTIFY REQUIRED IMPORTED_TARGET libnotify)
# GDBus, for the tests' notification service (libnotify's own dependency).
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
# QR codes drawn (libqrencode) and QR and bar codes read from pictures (zbar).
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
# The loopback test servers and the development API server (devserver/).
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
if(ZPCHAT_BUILD_TESTS OR ZPCHAT_BUILD_BENCH)
  find_package(GTest REQUIRED)
endif()
if(ZPCHAT_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
