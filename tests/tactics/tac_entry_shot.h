// Golden pictures of a running tactical screen: a picture of the next
// presented frame, compared with its golden.
#pragma once

#include "platform/p_capture.h"

#include "support/golden.h"

#include <map>
#include <string>
#include <vector>

namespace tacentry {

class Shot
{
public:
    // True once the picture is taken and compared.
    bool Take(const std::string& golden)
    {
        if (!asked_) {
            ov::platform::ResetCapture();
            ov::platform::p_request_screen_capture(0);
            asked_ = true;
            return false;
        }
        int w = 0, h = 0;
        const std::vector<uint8_t> rgba = ov::platform::CaptureRgba(&w, &h);
        if (w != GOLDEN_WIDTH || h != GOLDEN_HEIGHT)
            return false;
        problems[golden] = GoldenCompareImage(golden, rgba);
        asked_ = false;
        return true;
    }
    std::map<std::string, std::string> problems;

private:
    bool asked_ = false;
};

} // namespace tacentry
