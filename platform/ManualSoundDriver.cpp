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

private:
    ManualSoundDriver& m_driver;
    SoundBuffer& m_buffer;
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

std::vector<uint8_t> ManualSoundDriver::Advance(uint32_t bytes)
{
    // Held while consuming: a buffer being destroyed waits in Detach.
    std::lock_guard lock(m_mutex);
    if (m_buffers.empty())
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
}
