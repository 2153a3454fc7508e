NEW
10 REM counts to three
20 FOR i=1 to 3
30 PRINT i
40 NEXT i
50 END
