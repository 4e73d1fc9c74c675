#pragma once
// The zip format's traditional password encryption (a stream cipher of three 32-bit
// keys updated with every plain byte). The zip library on this platform neither
// decrypts nor encrypts correctly, so the zip writer and reader apply it themselves
// to raw entry data. Internal to CZipper and CUnzipper.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orvane::Core {

class ZipCryptoKeys {
public:
    // Size of the encryption header in front of an entry's data.
    static constexpr size_t HEADER_SIZE = 12;

    explicit ZipCryptoKeys(const std::string& password)
    {
        for (char c : password)
            Update(static_cast<uint8_t>(c));
    }

    uint8_t Decrypt(uint8_t c)
    {
        const uint8_t plain = static_cast<uint8_t>(c ^ StreamByte());
        Update(plain);
        return plain;
    }

    uint8_t Encrypt(uint8_t plain)
    {
        const uint8_t c = static_cast<uint8_t>(plain ^ StreamByte());
        Update(plain);
        return c;
    }

    void Decrypt(uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            data[i] = Decrypt(data[i]);
    }

    void Encrypt(uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            data[i] = Encrypt(data[i]);
    }

private:
    static uint32_t Crc(uint32_t crc, uint8_t b)
    {
        return Table()[(crc ^ b) & 0xFF] ^ (crc >> 8);
    }

    static const uint32_t* Table()
    {
        static const struct CrcTable {
            uint32_t entries[256];
            CrcTable()
            {
                for (uint32_t n = 0; n < 256; ++n) {
                    uint32_t c = n;
                    for (int k = 0; k < 8; ++k)
                        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                    entries[n] = c;
                }
            }
        } table;
        return table.entries;
    }

    uint8_t StreamByte() const
    {
        const uint32_t temp = (m_keys[2] & 0xFFFF) | 2;
        return static_cast<uint8_t>((temp * (temp ^ 1)) >> 8);
    }

    void Update(uint8_t plain)
    {
        m_keys[0] = Crc(m_keys[0], plain);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
        m_keys[2] = Crc(m_keys[2], static_cast<uint8_t>(m_keys[1] >> 24));
    }

    uint32_t m_keys[3] = {305419896u, 591751049u, 878082192u};
};

} // namespace Orvane::Core
