// The game window: exact client size, Escape and close handling, swallowed input, class
// registration, the message pump, and ConvertToWide.
#include <gtest/gtest.h>

#include <string>

#include "System/Core/MzWindow.h"

namespace
{

// Handles whatever the tests left queued, including the quit message of a destroyed window.
// Messages are dispatched: an undispatched WM_PAINT would come back for ever.
void DrainQueue()
{
    // The loop stops after 1000 messages, so a queue that keeps refilling cannot hang teardown;
    // WM_QUIT has no window to go to, so it is only removed, not dispatched.
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        if (msg.message != WM_QUIT)
            DispatchMessageW(&msg);
    }
}

// Each test registers its own class: a class name can be registered only once per process.
std::string UniqueClass(const char* tag)
{
    // The counter is static, so every call in the process gives a new name, e.g.
    // MzWindowTest_size0, then MzWindowTest_esc1.
    static int counter = 0;
    return std::string("MzWindowTest_") + tag + std::to_string(counter++);
}

// Each test gets a fresh MzWindow. TearDown releases it and then drains the queue, so a quit
// message left by one test cannot stop the message pump in the next.
class MzWindowTest : public ::testing::Test
{
protected:
    MzWindow win;
    void TearDown() override
    {
        win.Release();
        DrainQueue();
    }
};

} // namespace

TEST_F(MzWindowTest, ClientAreaIsExactAtTopLeftWithoutSizingBorder)
{
    ASSERT_TRUE(win.Create(1280, 720, "caption", UniqueClass("size")));
    ASSERT_NE(win.WndHandle, nullptr);
    RECT cr = {};
    GetClientRect(win.WndHandle, &cr);
    // The client area must be exactly 1280×720, so Create has to make the outer window larger than
    // the requested size to fit the frame and caption.
    EXPECT_EQ(cr.right - cr.left, 1280);
    EXPECT_EQ(cr.bottom - cr.top, 720);
    RECT wr = {};
    GetWindowRect(win.WndHandle, &wr);
    EXPECT_EQ(wr.left, 0);
    EXPECT_EQ(wr.top, 0);
    const LONG style = GetWindowLongW(win.WndHandle, GWL_STYLE);
    // The window has no sizing border, but it keeps the caption, system menu, minimize box and
    // maximize box.
    EXPECT_EQ(style & WS_THICKFRAME, 0);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
              WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    EXPECT_TRUE(IsWindowVisible(win.WndHandle));
    // The window carries a property that points back to its MzWindow.
    EXPECT_EQ(GetPropW(win.WndHandle, L"GameWindowInstance"), &win);
}

TEST_F(MzWindowTest, EscapeDestroysWindowAndPumpStopsAtQuit)
{
    ASSERT_TRUE(win.Create(320, 240, "esc", UniqueClass("esc")));
    HWND hwnd = win.WndHandle;
    // The key is posted rather than sent, so it reaches the window through ProcessMessage.
    PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 1);
    // A single call handles the key, destroys the window and meets the quit message, so it returns
    // false and clears WndHandle.
    EXPECT_FALSE(win.ProcessMessage());
    EXPECT_EQ(win.WndHandle, nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    win.Release();   // already closed: nothing to do
    EXPECT_EQ(win.WndHandle, nullptr);
}

TEST_F(MzWindowTest, CloseMessageDestroysWindow)
{
    ASSERT_TRUE(win.Create(320, 240, "close", UniqueClass("close")));
    HWND hwnd = win.WndHandle;
    // A sent message is handled at once: the window procedure returns 0 and the window is already
    // destroyed when the call returns.
    EXPECT_EQ(SendMessageW(hwnd, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(win.WndHandle, nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(win.ProcessMessage());   // the quit message posted at WM_DESTROY
}

TEST_F(MzWindowTest, OtherKeysAndWheelAreSwallowed)
{
    ASSERT_TRUE(win.Create(320, 240, "keys", UniqueClass("keys")));
    struct Case { UINT msg; WPARAM wParam; };
    // Keys other than Escape, and the wheel turned both ways, must each return 0 and leave the
    // window open.
    const Case cases[] = {
        {WM_KEYDOWN, 'A'},
        {WM_KEYDOWN, VK_RETURN},
        {WM_KEYDOWN, VK_F4},
        {WM_KEYDOWN, VK_SPACE},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA)},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA))},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SendMessageW(win.WndHandle, c.msg, c.wParam, 1), 0) << c.msg << " " << c.wParam;
        EXPECT_TRUE(IsWindow(win.WndHandle));
    }
    // Nothing posted a quit message, so the pump reports that the game should keep running.
    EXPECT_TRUE(win.ProcessMessage());
    EXPECT_NE(win.WndHandle, nullptr);
}

namespace
{
// The count is kept at namespace scope because the hook is a plain callback with no object to hold
// state.
int g_charMessages = 0;
LRESULT CALLBACK CountChars(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    // A negative code must be passed on unprocessed; only character messages are counted.
    if (code >= 0 && msg->message == WM_CHAR)
        ++g_charMessages;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
} // namespace

TEST_F(MzWindowTest, SwallowedKeyStillMakesCharacterMessage)
{
    ASSERT_TRUE(win.Create(320, 240, "chars", UniqueClass("chars")));
    // The hook is limited to this thread and sees each message as it is taken from the queue.
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &CountChars, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    g_charMessages = 0;
    // The lParam follows the WM_KEYDOWN layout: a repeat count of 1 in the low word and a scan
    // code in bits 16–23.
    PostMessageW(win.WndHandle, WM_KEYDOWN, 'A', 1 | (0x1E << 16));
    EXPECT_TRUE(win.ProcessMessage());
    UnhookWindowsHookEx(hook);
    // Exactly one character message after a single call shows that the key was translated even
    // though the window swallows it, and that the resulting character was taken from the queue
    // within that same call.
    EXPECT_EQ(g_charMessages, 1);
}

TEST_F(MzWindowTest, SecondCreateWithSameClassFails)
{
    const std::string cls = UniqueClass("twice");
    ASSERT_TRUE(win.Create(320, 240, "first", cls));
    MzWindow second;
    // The class name is already registered, so the second Create fails and leaves its handle null.
    EXPECT_FALSE(second.Create(320, 240, "second", cls));
    EXPECT_EQ(second.WndHandle, nullptr);
}

TEST_F(MzWindowTest, QuitMessageStopsPumpAndLeavesLaterMessagesQueued)
{
    // These are thread messages, so the window never needs to be created.
    PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 7, 0, 0);
    EXPECT_FALSE(win.ProcessMessage());
    MSG msg = {};
    // PM_QS_POSTMESSAGE looks only at posted messages, and PM_NOREMOVE leaves the message in the
    // queue for the next call.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_POSTMESSAGE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP + 7));
    // The next call handles the leftover message and finds no quit message, so it returns true.
    EXPECT_TRUE(win.ProcessMessage());
}

TEST(ConvertToWide, Table)
{
    struct Case { const char* name; std::string in; UINT codePage; std::wstring expect; };
    // Empty input gives empty output, embedded zeros are kept because the length is passed rather
    // than found by a terminator, and an unknown code page gives an empty string.
    const Case cases[] = {
        {"empty", std::string(), 932, std::wstring()},
        {"ascii", "Window", 932, L"Window"},
        {"hiragana_a", "\x82\xa0", 932, L"\u3042"},
        {"nihon", "\x93\xfa\x96\x7b", 932, L"\u65e5\u672c"},
        {"mixed", "Data/\x83\x41.png", 932, L"Data/\u30a2.png"},
        {"halfwidth_kana", "\xb1", 932, L"\uff71"},
        {"embedded_zero", std::string("a\0b", 3), 932, std::wstring(L"a\0b", 3)},
        {"only_zero", std::string(1, '\0'), 932, std::wstring(1, L'\0')},
        {"utf8", "\xe7\xa2\xba\xe8\xaa\x8d", CP_UTF8, L"\u78ba\u8a8d"},
        {"bad_code_page", "abc", 12345, std::wstring()},
    };
    for (const Case& c : cases)
    {
        const std::wstring got = ConvertToWide(c.in, c.codePage);
        EXPECT_EQ(got, c.expect) << c.name;
        // The separate size check reports a length mismatch caused by embedded or trailing zeros
        // as a plain number.
        EXPECT_EQ(got.size(), c.expect.size()) << c.name;
    }
}
