# Cross-building the native Windows program with mingw-w64 (Debian's g++-mingw-w64-x86-64).
# The runtime is linked statically, so zelvo.exe runs on Windows with nothing else installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZELVO_MINGW_TRIPLE x86_64-w64-mingw32)
# The win32 thread model needs no threading library; the program has one thread.
find_program(CMAKE_CXX_COMPILER NAMES ${ZELVO_MINGW_TRIPLE}-g++-win32 ${ZELVO_MINGW_TRIPLE}-g++-posix
             ${ZELVO_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${ZELVO_MINGW_TRIPLE}-gcc-win32 ${ZELVO_MINGW_TRIPLE}-gcc-posix
             ${ZELVO_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ZELVO_MINGW_TRIPLE}-windres windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${ZELVO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
