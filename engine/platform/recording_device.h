#pragma once
// A device that also puts what the game asks of it into the engine's event record (the state
// dump's "events"): web addresses, shares, quit requests.
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/device.h"

namespace engine {

template <class Base>
class RecordingDevice : public Base {
public:
    using Base::Base;
    using Device::quit;
    Engine* events = nullptr;
    void openUrl(const std::string& url) override {
        Base::openUrl(url);
        if (events) events->recordEvent(isOpenableUrl(url) ? "url" : "url-refused", url);
    }
    void shareText(const std::string& subject, const std::string& text, const ShareNotices& notices) override {
        Base::shareText(subject, text, notices);
        if (events) events->recordEvent("share", subject + "\n" + text);
    }
    void keepProgress() override {
        Base::keepProgress();
        if (events) events->recordEvent("keep-progress", "");
    }
    void quit() override {
        Base::quit();
        if (events) events->recordEvent("quit", "");
    }
};

}  // namespace engine
