// The yardstick of bench/window_start.sh: a plain Win32 program that shows a window
// of the window's outer size and caption, and nothing else, with the system's own
// drawing and message loop.
#include <windows.h>

static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR arguments, int show) {
  (void)previous;
  (void)arguments;
  WNDCLASSW type = {0};
  type.lpfnWndProc = Procedure;
  type.hInstance = instance;
  type.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
  type.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  type.lpszClassName = L"PlainWindow";
  RegisterClassW(&type);
  HWND window = CreateWindowExW(0, L"PlainWindow", L"\u3010unique_no\u3011\u8868\u4fee\u590d\u5de5\u5177",
                                WS_OVERLAPPEDWINDOW, 496, 375, 437, 121, NULL, NULL, instance, NULL);
  ShowWindow(window, show);
  MSG message;
  while (GetMessageW(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return (int)message.wParam;
}
