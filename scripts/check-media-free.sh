#!/bin/sh
# Usage: check-media-free.sh PROGRAM...
# Fails when a program of the game core loads a media library (SDL2,
# OpenGL/EGL, FFmpeg, Vorbis/Ogg, FreeType), naming the program and library.
status=0
for program in "$@"; do
    if ! libs=$(ldd "$program" 2>&1); then
        echo "$program: ldd failed: $libs" >&2
        status=1
        continue
    fi
    media=$(printf '%s\n' "$libs" | grep -E 'lib(SDL2|GL|GLX|EGL|OpenGL|avformat|avcodec|avutil|swscale|swresample|vorbis[a-z]*|ogg|freetype)[.-]')
    if [ -n "$media" ]; then
        echo "$program loads media libraries:" >&2
        printf '%s\n' "$media" >&2
        status=1
    fi
done
exit $status
