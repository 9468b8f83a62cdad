// Kernel layer: wait answers, semaphore counts, both kinds of event, the
// single-instance mutex across processes, and the headless message box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "host/kernel/kernel.h"

namespace {

// Drives the Win32-style handle, folder, message box and clock calls as a caller would, checking
// the answer and, where a call reports one, the last error behind it. GetLastError is read
// straight after the call it belongs to, because a later call may replace the code. The mutex
// tests look past the calling thread: they use a second thread, a forked process or the lock files
// on disk. State that outlives a test, such as the environment variable and the message box hook,
// is put back at the test's end.
TEST(Kernel, SemaphoreWaitAnswersZeroOrTimeout)
{
    // The count starts at 1 with room for 2. The first wait takes it to 0, the second gives up at
    // once, and the third gives up after 5 ms with 258, the plain number of WAIT_TIMEOUT.
    HANDLE s = CreateSemaphoreA(nullptr, 1, 2, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(s, 5), 258u);
    LONG previous = -1;
    // The release lifts the count from 0 to 2 and reports the count before it. Starting previous
    // at -1 makes an answer that was never written show up.
    EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr)); // beyond the maximum
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    // The refused release must leave the count at 2, so exactly two waits pass and the third times
    // out.
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);

    // A waiter without limit is released by another thread.
    std::thread releaser([&] { ReleaseSemaphore(s, 1, nullptr); });
    // The count is 0 here, so this returns only through the other thread's release, whichever of
    // the two runs first. The join before CloseHandle keeps the handle open for that thread's
    // call.
    EXPECT_EQ(WaitForSingleObject(s, INFINITE), WAIT_OBJECT_0);
    releaser.join();
    EXPECT_TRUE(CloseHandle(s));
}

TEST(Kernel, EventsResetAutomaticallyOrByHand)
{
    // The second argument asks for manual reset and the third for the starting state, so this
    // event resets itself and begins set.
    HANDLE autoEvent = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0); // initially set
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);  // consumed
    SetEvent(autoEvent);
    SetEvent(autoEvent); // signals do not count up
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);

    // With manual reset a passed wait consumes nothing: both waits succeed after one SetEvent,
    // until ResetEvent.
    HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    SetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    CloseHandle(autoEvent);
    CloseHandle(manual);
}

TEST(Kernel, ClosedAndForeignHandlesAreRefused)
{
    // The old value of e is used again on purpose after its close. It, the address of a local and
    // null must all be answered with a failure, not a crash or a hang.
    HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(e));
    EXPECT_FALSE(CloseHandle(e));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(e));
    int local = 0;
    EXPECT_EQ(WaitForSingleObject(&local, 0), WAIT_FAILED);
    EXPECT_FALSE(ReleaseSemaphore(nullptr, 1, nullptr));
    // A semaphore is not an event.
    HANDLE s = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    // The handle is open and valid, so only its kind can be the reason for the refusal.
    EXPECT_FALSE(SetEvent(s));
    CloseHandle(s);
}

TEST(Kernel, NamedMutexIsSeenByASecondInstance)
{
    // The process id keeps two runs of the tests at the same time from meeting on one name.
    const std::string name = "OstrevanKernelTest" + std::to_string(getpid());
    HANDLE first = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    // Another process asks for the same name.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
        // The child answers through its exit status alone. It leaves by _exit so that the exit
        // handlers and buffered output copied by the fork do not run a second time.
        _exit(h && GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // This process too, and once the first handle is gone the name is free.
    HANDLE second = CreateMutexA(nullptr, FALSE, name.c_str());
    // A taken name still yields a handle; the last error is what tells a second instance from the
    // first.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(second);
    // The mutex was created unowned, so the first wait takes it and the second nests. Two releases
    // undo that, and a third has nothing left to release.
    EXPECT_TRUE(WaitForSingleObject(first, 0) == WAIT_OBJECT_0);
    EXPECT_TRUE(WaitForSingleObject(first, 0) == WAIT_OBJECT_0); // recursive
    EXPECT_TRUE(ReleaseMutex(first));
    EXPECT_TRUE(ReleaseMutex(first));
    EXPECT_FALSE(ReleaseMutex(first));
    CloseHandle(first);
    HANDLE third = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(third);

    // Path characters in a name do not leave the lock folder.
    HANDLE odd = CreateMutexA(nullptr, FALSE, "../../etc/x");
    EXPECT_NE(odd, nullptr);
    CloseHandle(odd);
}

TEST(Kernel, NamedMutexLeavesNoLockFileBehind)
{
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char templ[] = "/tmp/ostrevan-locks-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string folder = templ;
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer is only compared with null, which tells an unset variable from an empty one.
    const std::string saved = before ? before : "";
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    const auto files = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            n += e.path().extension() == ".lock";
        return n;
    };
    HANDLE held = CreateMutexA(nullptr, FALSE, "OstrevanLockFileTest");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(files(), 1) << "the lock file stands while the lock is held";
    HANDLE refused = CreateMutexA(nullptr, FALSE, "OstrevanLockFileTest");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(refused); // not the holder: the file stays
    EXPECT_EQ(files(), 1);
    CloseHandle(held);
    EXPECT_EQ(files(), 0) << "the holder removes it";
    HANDLE again = CreateMutexA(nullptr, FALSE, "OstrevanLockFileTest");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "and the name is free again";
    CloseHandle(again);
    EXPECT_EQ(files(), 0);
    if (before)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(folder);
}

TEST(Kernel, MutexIsOwnedByOneThread)
{
    // TRUE makes the creating thread the owner at once, without a wait.
    HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
    std::thread other([&] {
        EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_TIMEOUT);
        EXPECT_FALSE(ReleaseMutex(m));
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    });
    // Joining before the release makes sure the other thread's checks run while this thread still
    // owns the mutex.
    other.join();
    EXPECT_TRUE(ReleaseMutex(m));
    std::thread taker([&] {
        EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(m));
    });
    taker.join();
    CloseHandle(m);
}

TEST(Kernel, ModulePathAndFolders)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    // The name must start at the length minus its own size, which holds only if the path ends with
    // it and n leaves out the terminator.
    EXPECT_EQ(std::string(path).find("test_host_unit"), n - std::string("test_host_unit").size());
    char small[5];
    // A buffer too short is filled and its full size returned: four characters, then the
    // terminator at index 4.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(small[4], '\0');

    char tmpl[] = "/tmp/ostrevan-kernel-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string base = tmpl;
    // Made with a backslash and then found to exist with a slash, which shows that the backslash
    // was taken as a separator and not as part of a file name.
    EXPECT_TRUE(CreateDirectoryA((base + "\\SAVEDATA").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA((base + "/SAVEDATA").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Missing parents are not created along the way.
    EXPECT_FALSE(CreateDirectoryA((base + "/missing/child").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    rmdir((base + "/SAVEDATA").c_str());
    rmdir(base.c_str());
}

// The hook receives no user data, so its count has to live in a global.
int g_hookCalls = 0;
int AnswerNo(HWND, LPCSTR, LPCSTR, UINT)
{
    ++g_hookCalls;
    return IDNO;
}

TEST(Kernel, HeadlessMessageBoxAnswersTheDefaultButton)
{
    struct Case
    {
        UINT style;
        int answer;
    };
    // Without a default-button flag the first button answers. MB_DEFBUTTON3 on Yes, No, Cancel
    // picks the third, so IDCANCEL.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_ABORTRETRYIGNORE, IDABORT},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.style), c.answer) << c.style;
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("caption: text"), std::string::npos);

    SetMessageBoxHook(&AnswerNo);
    // Unhooked, this style answers IDYES, so IDNO can only come from the hook.
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNO), IDNO);
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(g_hookCalls, 1);
}

TEST(Kernel, ClocksAndThreadIds)
{
    TIMECAPS caps{};
    EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
    EXPECT_LT(caps.wPeriodMin, 10u); // the frame timer then picks timeGetTime
    EXPECT_EQ(timeBeginPeriod(caps.wPeriodMin), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), TIMERR_NOERROR);
    DWORD t0 = timeGetTime();
    Sleep(2);
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFFF to 1 gives 2.
    EXPECT_GE(timeGetTime() - t0, 2u);
    EXPECT_EQ(SleepEx(0, FALSE), 0u);

    DWORD self = GetCurrentThreadId(), other = 0;
    // The join makes the write to other visible before it is read.
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(self, 0u);
    EXPECT_NE(self, other);
    EXPECT_EQ(self, GetCurrentThreadId());
}

} // namespace
