// The player's options that change what the rules ask of the screens, read
// through a reader the screens install (without one every option reads 0),
// and the income figure handed to the income notice.
#pragma once

namespace ov::rules {

enum class UserOption
{
    AskSupply,  // "AskSupply": not 0 applies every service without asking
    ShowIncome, // "ShowIncom": 1 shows no income notice
};
using UserOptionReader = int (*)(UserOption option);
void SetUserOptionReader(UserOptionReader reader);
int ReadUserOption(UserOption option);

// The income of the last income step, stored before the notice is asked for.
void SetShownIncome(int amount);
int ShownIncome();

} // namespace ov::rules
