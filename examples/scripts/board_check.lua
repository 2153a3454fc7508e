-- A board check that passes unchanged on the demo board, on kestrel-board,
-- on the emulated chip and on a board with the same firmware:
--   kestrel-terminal --run examples/scripts/board_check.lua --port demo
timeout(3000)
fail_on("^ERROR")

step("HELP lists the commands", function()
  send("HELP")
  expect("commands:")
  expect("^  HELP")
end)

step("a pin set and read back", function()
  send("GPIO_OUT_B03")
  expect("^OK")
  send("GPIO_HI_B03")
  expect("^OK")
  send("GPIO_RD_B03")
  local _, level = expect("^GPIO_RD_B03=(%d)")
  check(level == "1", "B03 reads back high, not " .. level)
  send("GPIO_LO_B03")
  expect("^OK")
  send("GPIO_RD_B03")
  _, level = expect("^GPIO_RD_B03=(%d)")
  check(level == "0", "B03 reads back low, not " .. level)
end)

step("ADC values in range", function()
  for _, channel in ipairs({"A01", "A02", "C00"}) do
    send("ADC_IN_" .. channel)
    expect("^OK")
    send("ADC_RD_" .. channel)
    local _, value = expect("^ADC_RD_" .. channel .. "=(%d+)")
    value = tonumber(value)
    check(value >= 0 and value <= 4095, channel .. " in 0..4095: " .. value)
  end
end)

step("an AWL upload and its status", function()
  upload("blink.awl")
  expect("^SPS_AKTIV")
  send("SPS_STOP")
  expect("^SPS_OFFLINE")
end)

step("a BASIC program run and its output", function()
  upload("count.bas")
  send("RUN")
  expect("%[Run%-Mode%]")
  for i = 1, 3 do
    expect("^%s*" .. i .. "%s*$")
  end
  expect("%[Standby%-Mode%]")
end)
