#pragma once
// A link that passes every call to another one, for test links that watch or delay a few
// calls of a real port and leave the rest alone.

#include <memory>

#include "serial/link.h"

namespace lomvara::test {

class ForwardingLink : public Link {
public:
    explicit ForwardingLink(std::unique_ptr<Link> port) : port_(std::move(port)) {}

    Result<LineSettings> lineSettings() override { return port_->lineSettings(); }
    Status applyLineSettings(const LineSettings& settings) override {
        return port_->applyLineSettings(settings);
    }
    Status write(std::span<const std::uint8_t> bytes) override { return port_->write(bytes); }
    Result<std::optional<std::uint8_t>> readByte() override { return port_->readByte(); }
    std::chrono::milliseconds readTimeout() const override { return port_->readTimeout(); }
    Status discardInput() override { return port_->discardInput(); }
    Status drainOutput() override { return port_->drainOutput(); }
    bool clearedAbandonedFlag() const override { return port_->clearedAbandonedFlag(); }
    bool deviceGone() const override { return port_->deviceGone(); }
    std::optional<HandshakeLines> handshakeLines() override { return port_->handshakeLines(); }
    Status claim() override { return port_->claim(); }

private:
    std::unique_ptr<Link> port_;
};

}  // namespace lomvara::test
