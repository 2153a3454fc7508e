-- Fails on purpose, to show what a failure tells: the step, file:line, the
-- pattern, the time-out and the last lines received (exit status 1).
step("HELP answers", function()
  send("HELP")
  expect("commands:")
end)

step("a pin set low reads high", function()
  send("GPIO_OUT_B04")
  expect("^OK")
  send("GPIO_LO_B04")
  expect("^OK")
  send("GPIO_RD_B04")
  expect("^GPIO_RD_B04=1", 500)
end)
