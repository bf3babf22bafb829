deadaxle_library(menu
  SOURCES
    CampaignShop.cpp QX_MainMenuManager.cpp QX_MainMenuShop.cpp QX_Options.cpp QX_PlayAudio.cpp QX_SoundtrackManager.cpp
    RowLayout.cpp ShowroomCamera.cpp Turntable.cpp Types.cpp
  PUBLIC_DEPS game_session game_presentation game_weapons runtime vehicle
  PRIVATE_DEPS fmt::fmt)
