/*
 * Moves media sections that carry SDES keys from a plain RTP profile to the matching secure one
 * and leaves the other bytes of the SDP alone. The text is cut into lines, and a section is judged
 * once its end is reached, because the keys come after the m= line they change.
 */
#include "vorn/sip/sdes_profile.h"

#include <QList>

namespace Vorn::Sip::SdesProfile {

namespace {

// The line's profile when it is "m=<media> <port> <profile> ...", else empty.
QByteArray profileOf(const QByteArray& line)
{
    if (!line.startsWith("m="))
        return {};
    return line.split(' ').value(2);
}

// Empty for any other profile, so a section already on RTP/SAVP stays as it is.
QByteArray secure(const QByteArray& profile)
{
    if (profile == "RTP/AVP")
        return QByteArrayLiteral("RTP/SAVP");
    if (profile == "RTP/AVPF")
        return QByteArrayLiteral("RTP/SAVPF");
    return {};
}

} // namespace

QByteArray keysOnSecureProfile(const QByteArray& sdp, bool* changed)
{
    if (changed)
        *changed = false;
    if (!sdp.contains("a=crypto:"))
        return sdp;
    // Lines keep their own ends ("\r\n" or "\n").
    QList<QByteArray> lines;
    for (int start = 0; start < sdp.size();) {
        const int end = sdp.indexOf('\n', start);
        const int next = end < 0 ? sdp.size() : end + 1;
        lines.append(sdp.mid(start, next - start));
        start = next;
    }
    int media = -1;
    // Runs one step past the last line to close the last section; an a=crypto before the first m=
    // line belongs to no section.
    for (int i = 0; i <= lines.size(); ++i) {
        const bool sectionEnds = i == lines.size() || lines.at(i).startsWith("m=");
        if (sectionEnds && media >= 0) {
            bool keys = false;
            for (int j = media + 1; j < i && !keys; ++j)
                keys = lines.at(j).startsWith("a=crypto:");
            const QByteArray profile = profileOf(lines.at(media).trimmed());
            if (keys && !secure(profile).isEmpty()) {
                // The profile may be the line's last word: its end stays on the line.
                const QByteArray& line = lines.at(media);
                // "m=audio 4000 RTP/AVP 0\r\n" has 24 bytes and a body of 22; word 2 is replaced
                // and the two end bytes are put back.
                const int body = line.size() - (line.endsWith("\r\n") ? 2 : line.endsWith('\n') ? 1 : 0);
                QList<QByteArray> words = line.left(body).split(' ');
                words[2] = secure(profile);
                lines[media] = words.join(' ') + line.mid(body);
                if (changed)
                    *changed = true;
            }
        }
        if (i < lines.size() && lines.at(i).startsWith("m="))
            media = i;
    }
    return lines.join();
}

} // namespace Vorn::Sip::SdesProfile
