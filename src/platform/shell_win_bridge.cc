// The call channel and the app's scheme of the WebView2 shell: scripts into
// every document, pages served from the asset table, and the host side of
// page messages.
#include "lib/serve.h"
#include "lib/wipe.h"
#include "platform/shell_pages.h"
#include "platform/shell_scripts.h"
#include "platform/shell_win_internal.h"
#include "platform/text_win.h"

#include <shlwapi.h>

#include <memory>

namespace merova {
namespace {

// A text WebView2 allocated; freed with CoTaskMemFree.
class CoText {
 public:
  // Holds one text that WebView2 allocated, filled through out() and freed once on destruction.
  CoText() = default;
  ~CoText() { CoTaskMemFree(p_); }
  CoText(const CoText&) = delete;
  CoText& operator=(const CoText&) = delete;
  LPWSTR* out() { return &p_; }
  std::string utf8() const { return p_ != nullptr ? win::narrow(p_) : std::string(); }
  // Overwrites the text: it may hold a passphrase or a token.
  void wipe() {
    // Overwrites the characters up to, not including, the terminator.
    if (p_ != nullptr) wipe_bytes(p_, wcslen(p_) * sizeof(wchar_t));
  }

 private:
  LPWSTR p_ = nullptr;
};

// Gives an empty text when there is no web view or the source cannot be read; is_app_page_url then
// rejects it.
std::string page_url(ICoreWebView2* web) {
  CoText source;
  if (web == nullptr || FAILED(web->get_Source(source.out()))) return {};
  return source.utf8();
}

}  // namespace

// Registered for every document the web view creates. The relay comes first because it defines
// __merovaPost, which the link script checks for before doing anything.
void WinShell::install_scripts(ICoreWebView2* web) const {
  auto add = [web](const char* source) {
    web->AddScriptToExecuteOnDocumentCreated(win::wide(source).c_str(), nullptr);
  };
  add(shell_scripts::kWebView2Relay);
  add(shell_scripts::kBridge);
  if (link_opener_) add(shell_scripts::kLinkOpener);
  if (native_dialogs_) add(shell_scripts::kDialogs);
}

Status WinShell::serve_app_scheme(ICoreWebView2* web) {
  // The filter covers every host of the app scheme; the handler itself keeps only the app's
  // origin.
  const std::wstring filter = win::wide(std::string(kAppScheme) + "://*");
  HRESULT hr = web->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  if (FAILED(hr)) return fail("cannot serve the app's pages: " + hresult_text(hr));
  EventRegistrationToken token{};
  hr = web->add_WebResourceRequested(
      make_handler<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                   ICoreWebView2WebResourceRequestedEventArgs*>(
          IID_ICoreWebView2WebResourceRequestedEventHandler,
          [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            Com<ICoreWebView2WebResourceRequest> request;
            CoText uri;
            if (FAILED(args->get_Request(request.out())) || FAILED(request->get_Uri(uri.out()))) return S_OK;
            const std::string url = uri.utf8();
            // Requests outside the origin get no response here and are left to the web view's
            // default handling.
            if (!url.starts_with(std::string(kAppOrigin) + "/") && url != kAppOrigin) return S_OK;
            auto served = serve_request(*options_.assets, app_request_path(url));
            Com<ICoreWebView2WebResourceResponse> response;
            if (!served) {
              // A failed lookup answers 500 with an empty body.
              environment_->CreateWebResourceResponse(nullptr, 500, L"Internal Server Error", L"", response.out());
            } else {
              const std::string& body = served->body;
              Com<IStream> stream(
                  SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size())));
              const std::wstring headers = win::wide("Content-Type: " + served->content_type);
              environment_->CreateWebResourceResponse(stream.get(), 200, L"OK", headers.c_str(), response.out());
            }
            if (response) args->put_Response(response.get());
            return S_OK;
          })
          .get(),
      &token);
  if (FAILED(hr)) return fail("cannot serve the app's pages: " + hresult_text(hr));
  return ok_status();
}

// Turns one web message into a PageSide for route_page_message; answers return through
// post_to_page to the same window, found by label.
void WinShell::on_page_message(View& view, ICoreWebView2WebMessageReceivedEventArgs* args) {
  CoText source;
  CoText message;
  args->get_Source(source.out());
  // Anything but a string (postMessage of an object) is no call of ours.
  if (FAILED(args->TryGetWebMessageAsString(message.out()))) return;
  std::string text = message.utf8();
  // The COM copy is wiped at once; `text` is overwritten by route_page_message after reading.
  message.wipe();
  PageSide side;
  // Messages arrive from top-level documents only; this one's origin decides.
  side.own_page = is_app_page_url(source.utf8());
  side.calls = &call_handler_;
  if (link_opener_) side.opener = &opener_;
  HWND window = view.window;
  if (native_dialogs_) {
    // The dialog closures capture the HWND and look the view up each time; a confirm whose window
    // is gone is answered false.
    side.alert = [this, window](const std::string& t) {
      if (View* v = find(window)) show_page_alert(*v, t);
    };
    side.confirm = [this, window](const std::string& t, std::function<void(bool)> done) {
      View* v = find(window);
      if (v == nullptr) return done(false);
      show_page_confirm(*v, t, std::move(done));
    };
  }
  side.ui_thread = ui_thread_;
  side.post = [this](std::function<void()> task) { post(std::move(task)); };
  route_page_message(text, side, [this, label = view.label](const std::string& answer) {
    post_to_page(label, "merova:reply", answer);
  });
}

void WinShell::post_to_page(const std::string& label, const char* type, const std::string& text) {
  View* v = find(label);
  if (v == nullptr) return;
  // Each reply or event is wrapped as {type, text}, the form the WebView2 relay script expects.
  const std::string message = Json{{"type", type}, {"text", text}}.dump(-1, ' ', false, Json::error_handler_t::replace);
  with_web_view(*v, [message](ICoreWebView2* web) {
    // Answers and events are for the app's own pages only, never for a page
    // the window has been navigated to since.
    if (!is_app_page_url(page_url(web))) return;
    web->PostWebMessageAsJson(win::wide(message).c_str());
  });
}

}  // namespace merova
