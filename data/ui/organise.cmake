# The troop organisation page's mode menu (the page shares the hangar's unit
# list and confirmation layouts).
mnu_layout(130_kyoten_mode.layout 130_KYOTEN_MODE.MNU)
