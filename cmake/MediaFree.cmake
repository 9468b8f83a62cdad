# The game core links no media library.
#
# Targets marked with the OSTREVAN_MEDIA_FREE property (the core libraries
# ov_host_base, ov_core, ov_system, ov_model, ov_rules, ov_ai, the headless
# tools and the core's test programs) may reach no library that draws, plays
# sound or opens windows: ov_host's media part, ov_sound, or SDL2, OpenGL/EGL,
# FFmpeg, Vorbis or FreeType themselves. ostrevan_check_media_free() walks
# every marked target's links at the end of configuration and stops the
# configuration with the chain that reaches one.

set(OSTREVAN_MEDIA_TARGETS ov_host ov_sound
    PkgConfig::OV_SDL2 PkgConfig::OV_FFMPEG PkgConfig::OV_VORBIS
    OpenGL::OpenGL OpenGL::GL OpenGL::EGL OpenGL::GLX Freetype::Freetype)
# Plain library names or paths of the same libraries.
set(OSTREVAN_MEDIA_NAMES "(^|[/ ]|-l|lib)(SDL2|GL|EGL|GLX|OpenGL|avformat|avcodec|avutil|swscale|swresample|vorbis[a-z]*|ogg|freetype)([.]|$)")

# _ostrevan_link_chain(<target> <out> <targets-var> [<names-regex>])
# Sets <out> to the chain "a -> b -> c" from <target> through its links to
# the first library named in the list <targets-var> or, for a plain library
# name or path, matching <names-regex>; or to an empty string. The shipped
# program's check (cmake/Shipped.cmake) walks the same way.
function(_ostrevan_link_chain target out targets_var)
  set(names "${ARGV3}")
  set(seen "")
  set(queue "${target}")
  set(via_${target} "${target}")
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    set(links "")
    if(TARGET ${current})
      get_target_property(kind ${current} TYPE)
      if(NOT kind STREQUAL "INTERFACE_LIBRARY")
        get_target_property(own ${current} LINK_LIBRARIES)
        if(own)
          list(APPEND links ${own})
        endif()
      endif()
      get_target_property(public ${current} INTERFACE_LINK_LIBRARIES)
      if(public)
        list(APPEND links ${public})
      endif()
    endif()
    foreach(link IN LISTS links)
      # $<LINK_ONLY:x> and the like: the library inside.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" link "${link}")
      if(link STREQUAL "" OR link MATCHES "^\\$<")
        continue()
      endif()
      set(chain "${via_${current}} -> ${link}")
      if(link IN_LIST ${targets_var} OR (names AND NOT TARGET ${link} AND link MATCHES "${names}"))
        set(${out} "${chain}" PARENT_SCOPE)
        return()
      endif()
      if(TARGET ${link} AND NOT link IN_LIST seen)
        if(NOT DEFINED via_${link})
          set(via_${link} "${chain}")
        endif()
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

# ostrevan_media_free(<targets>...): marks targets as part of the media-free core.
function(ostrevan_media_free)
  foreach(t IN LISTS ARGN)
    set_property(TARGET ${t} PROPERTY OSTREVAN_MEDIA_FREE ON)
    set_property(GLOBAL APPEND PROPERTY OSTREVAN_MEDIA_FREE_TARGETS ${t})
  endforeach()
endfunction()

function(ostrevan_check_media_free)
  get_property(targets GLOBAL PROPERTY OSTREVAN_MEDIA_FREE_TARGETS)
  foreach(t IN LISTS targets)
    _ostrevan_link_chain(${t} chain OSTREVAN_MEDIA_TARGETS "${OSTREVAN_MEDIA_NAMES}")
    if(chain)
      message(FATAL_ERROR "${t} is part of the media-free game core but links a media library: ${chain}")
    endif()
  endforeach()
endfunction()
