#include "platform/ManualSoundDriver.h"

#include "platform/SoundDevice.h"

#include <algorithm>

namespace {

// Registers its buffer with the driver while it lives, so that Advance never
// reaches a buffer that has gone.
class ManualOutput : public SoundOutput {
public:
    ManualOutput(ManualSoundDriver& driver, SoundBuffer& buffer) : m_driver(driver), m_buffer(buffer)
    {
        m_driver.Attach(&m_buffer);
    }
    ~ManualOutput() override { m_driver.Detach(&m_buffer); }
    bool IsLost() const override { return m_driver.IsLost(&m_buffer); }
    // What is heard never goes back, also when the buffer takes back what
    // the device held.
    uint64_t HeardBytes(uint64_t delivered) const override
    {
        m_nHeard = std::max(m_nHeard, delivered - std::min<uint64_t>(delivered, m_driver.HeldBack()));
        return std::min(m_nHeard, delivered);
    }
    uint64_t ReplaceableFrom(uint64_t delivered) const override { return HeardBytes(delivered); }

private:
    ManualSoundDriver& m_driver;
    SoundBuffer& m_buffer;
    mutable uint64_t m_nHeard = 0;  // under the buffer's mutex
};

class ManualDevice : public SoundDevice {
public:
    explicit ManualDevice(ManualSoundDriver& driver) : m_driver(driver) {}

protected:
    HRESULT AttachOutput(SoundBuffer& buffer) override
    {
        if (FAILED(m_driver.BufferStatus()))
            return m_driver.BufferStatus();
        buffer.AttachOutput(std::make_unique<ManualOutput>(m_driver, buffer));
        return S_OK;
    }

private:
    ManualSoundDriver& m_driver;
};

}  // namespace

ManualSoundDriver::~ManualSoundDriver() = default;

HRESULT ManualSoundDriver::CreateDevice(std::unique_ptr<SoundDevice>& device)
{
    device.reset();
    if (FAILED(m_deviceStatus))
        return m_deviceStatus;
    device = std::make_unique<ManualDevice>(*this);
    return S_OK;
}

size_t ManualSoundDriver::BufferCount() const
{
    std::lock_guard lock(m_mutex);
    return m_buffers.size();
}

void ManualSoundDriver::LoseDevice()
{
    std::lock_guard lock(m_mutex);
    m_lost.insert(m_lost.end(), m_buffers.begin(), m_buffers.end());
}

bool ManualSoundDriver::IsLost(const SoundBuffer* buffer) const
{
    std::lock_guard lock(m_mutex);
    return std::find(m_lost.begin(), m_lost.end(), buffer) != m_lost.end();
}

std::vector<uint8_t> ManualSoundDriver::Advance(uint32_t bytes)
{
    // Held while consuming: a buffer being destroyed waits in Detach.
    std::lock_guard lock(m_mutex);
    if (m_buffers.empty() || std::find(m_lost.begin(), m_lost.end(), m_buffers.back()) != m_lost.end())
        return {};
    std::vector<uint8_t> sound(bytes);
    m_buffers.back()->Consume(sound.data(), bytes);
    return sound;
}

void ManualSoundDriver::Attach(SoundBuffer* buffer)
{
    std::lock_guard lock(m_mutex);
    m_buffers.push_back(buffer);
}

void ManualSoundDriver::Detach(SoundBuffer* buffer)
{
    std::lock_guard lock(m_mutex);
    m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
    // A later buffer may be made at the same address.
    m_lost.erase(std::remove(m_lost.begin(), m_lost.end(), buffer), m_lost.end());
}
